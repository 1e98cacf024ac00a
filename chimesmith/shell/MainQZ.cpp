#include "chimesmith/shell/MainQZ.h"

#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/Startup.h"

namespace chimesmith {

TfrmMainVX::TfrmMainVX()
{
    setObjectName(QStringLiteral("frmMainVX"));
    setWindowTitle(ApplicationTitle);
    resize(937, 589);
}

std::unique_ptr<QWidget> MakeMainWindow()
{
    return std::make_unique<TfrmMainVX>();
}

}  // namespace chimesmith
