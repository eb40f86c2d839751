// The application object: one instance per executable name, runs the main dialog, gives the
// exit status.
#pragma once

#include "platform/System.h"

#include <string>

namespace kelvaro {

class CKelvaroApp {
public:
    CKelvaroApp();
    ~CKelvaroApp();
    CKelvaroApp(const CKelvaroApp&) = delete;
    CKelvaroApp& operator=(const CKelvaroApp&) = delete;

    // Runs the whole program; always false (there is no message loop of the application's own).
    bool InitInstance();
    // Releases the instance lock and returns the exit status of the run.
    int ExitInstance();
    // InitInstance, then ExitInstance.
    int Run();

    // The name of the instance lock: the executable's file name without extension, then ".EXE".
    std::string GetMutexName() const;

    platform::MutexHandle m_hMutex = 0;
    std::string m_pszExeName;   // the executable's file name without extension

private:
    int m_nExitCode = 0;
};

}  // namespace kelvaro
