#include "app/KelvaroApp.h"

#include "app/KelvaroDlg.h"
#include "platform/FileSystem.h"

namespace kelvaro {

CKelvaroApp::CKelvaroApp() {
    const std::string path = platform::GetExecutablePath();
    const std::size_t slash = path.find_last_of(platform::kPathSeparators);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0) {
        name.resize(dot);
    }
    m_pszExeName = name;
}

CKelvaroApp::~CKelvaroApp() {
    // The lock goes with the process; an application object that ends earlier (tests) gives
    // it up here.
    platform::CloseMutexHandle(m_hMutex);
    m_hMutex = 0;
}

std::string CKelvaroApp::GetMutexName() const {
    return m_pszExeName + ".EXE";
}

bool CKelvaroApp::InitInstance() {
    const std::string name = GetMutexName();
    if (const platform::MutexHandle other = platform::OpenNamedMutex(name); other != 0) {
        platform::CloseMutexHandle(other);
        m_nExitCode = kExitSecondInstance;
        return false;
    }
    m_hMutex = platform::CreateNamedMutex(name);
    if (m_hMutex == 0) {
        // Another start may have taken the lock between the test above and now. A lock that
        // cannot be created at all (no rights) lets the run go on to the environment check.
        if (const platform::MutexHandle other = platform::OpenNamedMutex(name); other != 0) {
            platform::CloseMutexHandle(other);
            m_nExitCode = kExitSecondInstance;
            return false;
        }
    }

    CKelvaroDlg dlg;
    dlg.DoModal();
    m_nExitCode = dlg.GetExitStatus();
    return false;
}

int CKelvaroApp::ExitInstance() {
    platform::ReleaseNamedMutex(m_hMutex);
    return m_nExitCode;
}

int CKelvaroApp::Run() {
    InitInstance();
    return ExitInstance();
}

}  // namespace kelvaro
