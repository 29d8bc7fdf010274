/*
 * Makes a uniquely named folder on disk, lets a test fill it with files, folders and copies, and
 * deletes the tree in the destructor. The helpers join their relative path to the one stored path
 * and change no member, so they can be called in any order while the object lives.
 */
#include "support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Settings.h"

namespace fs = std::filesystem;

namespace test {

TempDir::TempDir(std::string_view tag) {
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real name only after the call.
    std::string pattern = (fs::temp_directory_path() / ("tk-" + std::string(tag) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // The game's saves are written behind it: one still under way would make the folder again.
    eng::SettingsStore::waitForWrites();
    std::error_code ec;  // a destructor must not throw; what cannot be removed stays behind
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& relative, std::string_view bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open or write shows in the stream state here; the stream's destructor would swallow
    // it.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    return file;
}

fs::path TempDir::makeDir(const fs::path& relative) const {
    const fs::path dir = path_ / relative;
    fs::create_directories(dir);
    return dir;
}

fs::path TempDir::copy(const fs::path& from, const fs::path& relative) const {
    const fs::path to = path_ / relative;
    if (!relative.empty()) fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return to;
}

void TempDir::copyFiles(const fs::path& from, std::initializer_list<std::string_view> names,
                        const fs::path& relative) const {
    const fs::path dir = makeDir(relative);
    for (std::string_view name : names) fs::copy_file(from / name, dir / name, fs::copy_options::overwrite_existing);
}

}  // namespace test
