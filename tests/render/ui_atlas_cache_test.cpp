// The baked UI atlas kept between runs: used only when it was baked from the same
// fonts, pictures and program, and never when the file is damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/ui_atlas.h"

namespace {

namespace fs = std::filesystem;

// An atlas built through the cache folder is compared with one baked afresh from the same fonts
// and pictures. The shared helper does both builds, checks that they agree, and returns whether
// the cache was read, so each test pins down a hit or a miss as well as the result. SetUp removes
// the folder, which makes the first cached build of a test a miss that writes the file. Later
// steps then change the salt, a picture or the bytes on disk and look at the next build.
class UiAtlasCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("stunt-atlas-cache-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(fonts_.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
            << error;
        // One picture is a plain shape and the other is text, so both kinds pass through the
        // cache.
        platform::PictureDef dot{"dot", 32, {platform::circle({0.5f, 0.5f}, 0.4f, platform::Color{1, 0, 0, 1})}};
        platform::PictureDef label{
            "label", 64, {platform::text({0.5f, 0.5f}, 0.5f, "OK", platform::Color{1, 1, 1, 1})}};
        pictures_ = {dot, label};
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Whether the cache was read, and the atlas it gave, which must equal a fresh bake.
    bool cachedMatchesFresh(const std::vector<platform::PictureDef>& pictures, const std::string& salt) {
        platform::UiAtlas fresh, cached;
        fresh.build(fonts_, pictures);
        std::string problem;
        const bool read = cached.buildCached(fonts_, pictures, dir_, salt, nullptr, &problem);
        // A miss is not a problem: the text has to stay empty whether the file was read or baked
        // again.
        EXPECT_EQ(problem, "");
        EXPECT_EQ(cached.height(), fresh.height());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel buffers.
        EXPECT_TRUE(cached.pixels() == fresh.pixels()) << "the pixels differ from a fresh bake";
        EXPECT_EQ(cached.pictureNames(), fresh.pictureNames());
        for (const std::string& name : fresh.pictureNames()) {
            EXPECT_EQ(cached.picture(name)->uvMin, fresh.picture(name)->uvMin) << name;
            EXPECT_EQ(cached.picture(name)->uvMax, fresh.picture(name)->uvMax) << name;
        }
        EXPECT_EQ(cached.glyphUv({0.5f, 0.25f}), fresh.glyphUv({0.5f, 0.25f}));
        return read;
    }

    fs::path file() const { return dir_ / "ui-atlas.bin"; }
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The temporary stream replaces the old contents and closes at the end of the statement, so
    // the next build sees the complete bytes.
    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }

    fs::path dir_;
    platform::FontAtlas fonts_;
    std::vector<platform::PictureDef> pictures_;
};

TEST_F(UiAtlasCache, TheSecondRunReadsWhatTheFirstBaked) {
    EXPECT_FALSE(cachedMatchesFresh(pictures_, "build 1"));
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_TRUE(cachedMatchesFresh(pictures_, "build 1"));
}

TEST_F(UiAtlasCache, ABakeOfOtherContentsOrAnotherBuildIsNotUsed) {
    ASSERT_FALSE(cachedMatchesFresh(pictures_, "build 1"));
    EXPECT_FALSE(cachedMatchesFresh(pictures_, "build 2")) << "another program";
    std::vector<platform::PictureDef> recoloured = pictures_;
    recoloured[0].shapes[0].color = platform::Color{0, 0, 1, 1};
    // The line before has just stored a bake under this same salt, so the changed colour alone
    // causes this miss.
    EXPECT_FALSE(cachedMatchesFresh(recoloured, "build 2")) << "a picture changed";
    EXPECT_TRUE(cachedMatchesFresh(recoloured, "build 2")) << "and that bake is kept";
}

TEST_F(UiAtlasCache, ADamagedOrTornFileIsBakedAgain) {
    ASSERT_FALSE(cachedMatchesFresh(pictures_, "build 1"));
    const std::string good = contents();
    ASSERT_GT(good.size(), 1000u);
    std::string flipped = good;
    // One bit changes and the length stays the same, so a size check could not notice it.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
    for (const std::string& damaged : {flipped, good.substr(0, good.size() / 3), std::string("junk")}) {
        write(damaged);
        EXPECT_FALSE(cachedMatchesFresh(pictures_, "build 1"));
        // Comparing whole files relies on equal input baking to equal bytes.
        EXPECT_EQ(contents(), good) << "the bake is written again";
    }
}

TEST_F(UiAtlasCache, AFolderThatCannotBeWrittenIsReportedAndTheAtlasStillBuilt) {
    fs::create_directories(dir_.parent_path());
    // A plain file at this path makes it impossible to create a folder below it.
    std::ofstream(dir_) << "a file where the folder should be";
    platform::UiAtlas atlas;
    std::string problem;
    EXPECT_FALSE(atlas.buildCached(fonts_, pictures_, dir_ / "cache", "build 1", nullptr, &problem));
    EXPECT_NE(problem.find("cannot keep the UI atlas"), std::string::npos) << problem;
    EXPECT_NE(atlas.picture("dot"), nullptr);
    fs::remove(dir_);
}

}  // namespace
