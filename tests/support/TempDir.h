#pragma once
// A folder of a test's own: made fresh under the system's temporary folder when the object is
// built, and removed with everything in it when the object goes.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace test {

class TempDir {
public:
    // The folder is <temporary folder>/tk-<tag>-XXXXXX; throws when it cannot be made.
    explicit TempDir(std::string_view tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

    // Writes the bytes into the file at `relative` (making its folders, replacing what was there);
    // the file's whole path. Throws when the file cannot be written.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
    // Makes the folder `relative` and the folders above it; its whole path.
    std::filesystem::path makeDir(const std::filesystem::path& relative) const;
    // Copies a file, or a folder with everything in it, to `relative` (an empty one: this folder),
    // making the folders above it and replacing files already there; the copy's whole path.
    std::filesystem::path copy(const std::filesystem::path& from, const std::filesystem::path& relative) const;
    // Copies the named files of the folder `from` into the folder `relative`, under their own names.
    void copyFiles(const std::filesystem::path& from, std::initializer_list<std::string_view> names,
                   const std::filesystem::path& relative = {}) const;

private:
    std::filesystem::path path_;
};

}  // namespace test
