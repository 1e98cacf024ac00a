// Reference values from numpy/scipy under Debian's interpreter (python3-numpy, python3-scipy):
// the script's body reads its inputs with load(i) and writes its results with save(i, array),
// all as float64 vectors.
#pragma once

#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace pyref {

// Empty when the interpreter or a module is missing or the script fails.
inline std::vector<std::vector<double>> Run(const std::string& body, const std::vector<std::vector<double>>& inputs,
                                            int outputs)
{
    static int serial = 0;
    const std::string dir = testsupport::TempDir() + "/pyref" + std::to_string(serial++);
    ::mkdir(dir.c_str(), 0700);
    {
        std::ofstream s(dir + "/ref.py");
        s << "import sys\nimport numpy as np\nd = sys.argv[1]\n"
             "def load(i): return np.fromfile(d + '/in.%d' % i, dtype='<f8')\n"
             "def save(i, a): np.asarray(a, dtype='<f8').tofile(d + '/out.%d' % i)\n"
          << body;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::ofstream f(dir + "/in." + std::to_string(i), std::ios::binary);
        f.write(reinterpret_cast<const char*>(inputs[i].data()), std::streamsize(inputs[i].size() * sizeof(double)));
    }
    if (testsupport::RunTool({"/usr/bin/python3", dir + "/ref.py", dir}) != 0) return {};
    std::vector<std::vector<double>> out;
    for (int i = 0; i < outputs; ++i) {
        std::ifstream f(dir + "/out." + std::to_string(i), std::ios::binary | std::ios::ate);
        if (!f) return {};
        std::vector<double> v(size_t(f.tellg()) / sizeof(double));
        f.seekg(0);
        f.read(reinterpret_cast<char*>(v.data()), std::streamsize(v.size() * sizeof(double)));
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace pyref
