// Asset paths stay inside the asset folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "engine/core/Files.h"

using namespace eng;
namespace fs = std::filesystem;

// Builds a small folder tree in a temporary directory and reads it through Files, checking which
// paths reach a file and which come back empty. Plain paths and links that end inside the root are
// read, while parent steps, absolute paths and links that lead out are refused. The second test
// covers readPlainFile, which takes a full path and a size limit and explains a refusal through
// its last argument.
TEST(Files, ReadsInsideTheRootAndRefusesEveryWayOut) {
    test::TempDir base("files");
    base.write("root/Tiles/45/Lev1.tmx", "<map/>");
    base.write("secret.txt", "outside");
    fs::create_symlink(base / "secret.txt", base / "root/leak.txt");
    fs::create_symlink(base / "root/Tiles", base / "root/inside-link");

    Files& files = Files::instance();
    ASSERT_TRUE(files.setRoot((base / "root").string()));
    EXPECT_EQ(files.readText("Tiles/45/Lev1.tmx").value_or(""), "<map/>");
    EXPECT_EQ(files.readText("Tiles/./45/Lev1.tmx").value_or(""), "<map/>");
    EXPECT_EQ(files.readText("inside-link/45/Lev1.tmx").value_or(""), "<map/>");  // stays inside

    for (const char* path :
         {"../secret.txt", "Tiles/../../secret.txt", "/etc/passwd", "leak.txt", "", "Tiles/45/missing.tmx"})
        EXPECT_FALSE(files.readBytes(path).has_value()) << path;
    EXPECT_FALSE(files.resolve("../secret.txt").has_value());
    EXPECT_FALSE(files.exists("leak.txt"));
    EXPECT_FALSE(files.setRoot((base / "nowhere").string()));
}

TEST(Files, APlainFileIsReadWholeUpToItsLimit) {
    test::TempDir base("plain");
    // The two sizes sit on either side of the limit: 300 bytes is still allowed, 301 is the first
    // size refused.
    const std::string atLimit(300, 'a'), over(301, 'b');
    base.write("at-limit.txt", atLimit);
    base.write("over.txt", over);
    std::string why;
    EXPECT_EQ(Files::readPlainFile((base / "at-limit.txt").string(), 300, &why).value_or(""), atLimit);
    EXPECT_FALSE(Files::readPlainFile((base / "over.txt").string(), 300, &why).has_value());
    EXPECT_NE(why.find("more than 300"), std::string::npos) << why;
    // A file that measures 0 bytes before it is read (the kernel's own) still comes whole.
    auto status = Files::readPlainFile("/proc/self/status", 1 << 20, &why);
    ASSERT_TRUE(status.has_value()) << why;
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);
    EXPECT_EQ(status->back(), '\n');
    // The size measured beforehand is 0, which passes a limit of 16, so the limit has to be held
    // again while the bytes come in. Hence a different message from the one for over.txt.
    EXPECT_FALSE(Files::readPlainFile("/proc/self/status", 16, &why).has_value());
    EXPECT_NE(why.find("grew past 16"), std::string::npos) << why;
}
