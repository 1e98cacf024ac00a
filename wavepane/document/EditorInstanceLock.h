// Tells whether another editor control is alive, in this process or another: every control holds
// an exclusive flock on a lock file of its own in the system temporary folder for its lifetime.
#pragma once

#include <string>

namespace wavepane {

class CEditorInstanceLock {
public:
    CEditorInstanceLock();
    ~CEditorInstanceLock();
    CEditorInstanceLock(const CEditorInstanceLock&) = delete;
    CEditorInstanceLock& operator=(const CEditorInstanceLock&) = delete;

    // True when some other control holds its lock. Lock files left by controls that are gone
    // are removed on the way.
    bool AnotherEditorAlive() const;
    bool Held() const { return m_fd >= 0; }

private:
    std::string m_folder;
    std::string m_leaf;
    int m_fd = -1;
};

}  // namespace wavepane
