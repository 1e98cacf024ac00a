// Fires EndOperation once when a member of the control leaves, by whatever path.
#pragma once

template <class Editor>
class CEndOperationGuard {
public:
    explicit CEndOperationGuard(Editor* editor) : m_Editor(editor) {}
    ~CEndOperationGuard() { m_Editor->Fire_EndOperation(); }
    CEndOperationGuard(const CEndOperationGuard&) = delete;
    CEndOperationGuard& operator=(const CEndOperationGuard&) = delete;

private:
    Editor* m_Editor;
};
