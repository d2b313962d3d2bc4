// Picture files are found whatever the letter case of their names.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Paths.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

TEST(PicturePaths, FoundWhateverTheCase) {
    TestFolder folder(true);
    for (const char* name : {"1.jpg", "2.JPG", "3.Jpg", "4.jpg.bak", "40.jpg"}) std::ofstream(folder.Files() / name) << "x";
    fs::create_directory(folder.Files() / "5.jpg");  // a folder is not a picture
    EXPECT_EQ(Paths::FindPictureFile(1).filename(), "1.jpg");
    EXPECT_EQ(Paths::FindPictureFile(2).filename(), "2.JPG");
    EXPECT_EQ(Paths::FindPictureFile(3).filename(), "3.Jpg");
    EXPECT_TRUE(Paths::FindPictureFile(4).empty());
    EXPECT_TRUE(Paths::FindPictureFile(5).empty());
    EXPECT_TRUE(Paths::FindPictureFile(6).empty());
    EXPECT_EQ(Paths::NewPictureFile(57), folder.Files() / "57.jpg");
    EXPECT_EQ(Paths::StoreFile(), folder.Path() / "Quizloom.mdb");
}
