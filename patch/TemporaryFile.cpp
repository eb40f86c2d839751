#include "patch/TemporaryFile.h"

#include "platform/FileSystem.h"

namespace kelvaro {

void CTemporaryFile::Own(const std::string& path) {
    Remove();
    m_path = path;
}

void CTemporaryFile::Remove() noexcept {
    if (m_path.empty()) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (platform::RemoveFile(m_path)) break;
        } catch (...) {
            // A failure inside the removal is one more failed attempt.
        }
    }
    m_path.clear();
}

}  // namespace kelvaro
