// Asset paths stay inside the asset folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Files.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(Files, ReadsInsideTheRootAndRefusesEveryWayOut) {
    char tmpl[] = "/tmp/tk-files-XXXXXX";
    fs::path base = ::mkdtemp(tmpl);
    fs::create_directories(base / "root/Tiles/45");
    std::ofstream(base / "root/Tiles/45/Lev1.tmx") << "<map/>";
    std::ofstream(base / "secret.txt") << "outside";
    fs::create_symlink(base / "secret.txt", base / "root/leak.txt");
    fs::create_symlink(base / "root/Tiles", base / "root/inside-link");

    Files& files = Files::instance();
    ASSERT_TRUE(files.setRoot((base / "root").string()));
    EXPECT_EQ(files.readText("Tiles/45/Lev1.tmx").value_or(""), "<map/>");
    EXPECT_EQ(files.readText("Tiles/./45/Lev1.tmx").value_or(""), "<map/>");
    EXPECT_EQ(files.readText("inside-link/45/Lev1.tmx").value_or(""), "<map/>");  // stays inside

    for (const char* path : {"../secret.txt", "Tiles/../../secret.txt", "/etc/passwd", "leak.txt", "", "Tiles/45/missing.tmx"})
        EXPECT_FALSE(files.readBytes(path).has_value()) << path;
    EXPECT_FALSE(files.resolve("../secret.txt").has_value());
    EXPECT_FALSE(files.exists("leak.txt"));
    EXPECT_FALSE(files.setRoot((base / "nowhere").string()));
    fs::remove_all(base);
}
