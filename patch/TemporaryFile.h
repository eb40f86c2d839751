// A temporary file that the engine has created: removed when its owner goes away or is told
// to remove it, on every path, exceptions included.
#pragma once

#include <string>

namespace kelvaro {

class CTemporaryFile {
public:
    CTemporaryFile() = default;
    ~CTemporaryFile() { Remove(); }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    // Takes the file at path over (removing one owned before).
    void Own(const std::string& path);
    // Deletes the owned file, trying once more after a failure; never throws. Afterwards
    // nothing is owned.
    void Remove() noexcept;
    bool IsOwned() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace kelvaro
