/*
 * Tests knob captions: which texts are allowed, storing them into the session, the panel and the
 * labels file, reading the file back, the built-in defaults, and a failed write being reported
 * with the file's path.
 */
#include "midisetup/knob_captions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/config_files.h"
#include "core/defaults.h"
#include "started_core.h"

namespace kelmora {
namespace {

using test::Started;

TEST(KnobCaptions, RefuseQuotesAndLineEnds) {
    EXPECT_TRUE(captionAllowed(""));
    EXPECT_TRUE(captionAllowed("Cut off, 'wide' & more"));
    EXPECT_FALSE(captionAllowed("say \"hi\""));
    EXPECT_FALSE(captionAllowed("a\rb"));
    EXPECT_FALSE(captionAllowed("a\nb"));
}

TEST(KnobCaptions, OkShowsStoresAndRoundTripsThroughTheFile) {
    Started s;
    KnobCaptions captions = defaultKnobCaptions();
    captions[0] = "Filter";
    captions[7] = "";
    // A long caption with a comma must come back whole from the file.
    captions[19] = std::string(300, 'x') + ", with comma";

    storeKnobCaptions(s.t.core, captions);

    EXPECT_EQ(s.t.session->knobLabel, captions);
    EXPECT_EQ(s.t.panel.userTitle, captions);
    std::ifstream in(s.t.folder.path() / kLabelsFileName, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // An empty caption is written as two quotes and a CR LF line end.
    EXPECT_NE(text.find("\"\"\r\n"), std::string::npos);  // the empty caption

    test::TestCore reread;
    // A second core reading the same folder checks the file alone, apart from what the first holds
    // in memory.
    Core core = test::coreWithFolder(reread, s.t.folder.path());
    loadPanel(core);
    EXPECT_EQ(reread.session->knobLabel, captions);
}

TEST(KnobCaptions, DefaultsAreTheBuiltInCaptions) {
    const KnobCaptions captions = defaultKnobCaptions();
    EXPECT_EQ(captions[2], "Env.Amt");
    EXPECT_EQ(captions[10], "Ctrl.1");
    EXPECT_EQ(captions[18], "Loop");
}

TEST(KnobCaptions, AFailedWriteNamesTheFile) {
    Started s;
    test::TestCore& t = s.t;
    const std::filesystem::path missing = t.folder.path() / "gone";
    // The folder "gone" does not exist, so writing the labels file fails.
    Core core = test::coreWithFolder(t, missing);
    storeKnobCaptions(core, defaultKnobCaptions());
    const std::vector<test::Call> messages = t.log.named("showMessageBox");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages.front().text.find((missing / kLabelsFileName).string()), std::string::npos);
}

}  // namespace
}  // namespace kelmora
