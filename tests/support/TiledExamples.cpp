/*
 * Walks the folder of example maps and copies each regular file to the same relative place in a
 * test's folder, unpacking the gzip ones on the way. Without that folder nothing is copied.
 */
#include "support/TiledExamples.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test {

std::string tiledExamplesFolder() {
    const std::string found = TUMBLEKIN_TILED_EXAMPLES;  // the package may have gone since
    return !found.empty() && fs::is_directory(found) ? found : std::string();
}

bool copyTiledExamples(const TempDir& into) {
    const std::string from = tiledExamplesFolder();
    if (from.empty()) return false;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), from);
        if (rel.extension() != ".gz") {
            into.copy(entry.path(), rel);
            continue;
        }
        gzFile in = gzopen(entry.path().c_str(), "rb");
        if (!in) throw std::runtime_error("cannot open " + entry.path().string());
        std::string bytes;
        char buf[1 << 14];
        for (int n; (n = gzread(in, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
        gzclose(in);
        // Called without an argument, replace_extension drops only the last suffix, so objs.tsx.gz
        // is written as objs.tsx.
        into.write(rel.replace_extension(), bytes);
    }
    return true;
}

}  // namespace test
