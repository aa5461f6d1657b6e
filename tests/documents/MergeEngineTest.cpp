/*
 * Checks the merge engine's answers to a missing source or target, to a plain copy and to a full
 * device, and the line patterns by which markers are recognised. The engine works on streams that
 * the test owns and hands over by pointer. A missing source or target comes back as false with a
 * message, while a failed write arrives as an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documents/merge/MergeEngine.h"
#include "documents/merge/MergeMarker.h"
#include "documents/merge/MergeTextStream.h"
#include "foundation/ExternalFileException.h"
#include "support/TempDirectory.h"

namespace {

TEST(MergeEngineTest, ReportsMissingSourcesAndTarget) {
    MergeTextStream source(TextString("unused.txt"));
    TextString message;
    MergeEngine noSources({}, &source, {}, {});
    EXPECT_FALSE(noSources.Run(message));
    EXPECT_STREQ(message, "No merge sources specified");
    MergeEngine noTarget({&source}, nullptr, {}, {});
    EXPECT_FALSE(noTarget.Run(message));
    EXPECT_STREQ(message, "No merge target specified");
    // The same message, reused for a merge that works, comes back empty.
    TempDirectory directory;
    MergeTextStream real(TextString(directory.Write("in.txt", "line\n").c_str()));
    MergeTextStream out(TextString(directory.Path("out.txt").c_str()));
    MergeEngine works({&real}, &out, {}, {});
    EXPECT_TRUE(works.Run(message));
    EXPECT_STREQ(message, "");
    EXPECT_EQ(directory.Read("out.txt"), "line\n");

    // A target that takes no bytes fails the merge, though its few lines fit a buffer.
    MergeTextStream full(TextString("/dev/full"));
    // The source is merged a second time here, so this also relies on a stream being readable
    // again after a finished merge.
    MergeEngine fails({&real}, &full, {}, {});
    try {
        fails.Run(message);
        // Without this a Run that returns normally would skip the catch block and the test would
        // pass.
        ADD_FAILURE() << "a merge into a full device succeeded";
    } catch (const ExternalFileException& error) {
        EXPECT_STREQ(error.GetErrorText(), "No space left on device");
    }
}

TEST(MergeMarkerTest, MatchesWholeLinesAndCapturesTheIdentifier) {
    struct Case {
        const char* pattern;
        const char* line;
        bool caseSensitive;
        bool matches;
        const char* identifier;
    };
    // A blank in a pattern needs at least one blank in the line and takes several. The row of {
    // against [ guards the caseless compare: the two differ by 32, as a small letter does from its
    // capital, but are no letters.
    const Case cases[] = {
        {"<s %>", "<s one>", true, true, "one"},
        {"<s %>", "<s   one>  ", true, true, "one"},
        {"<s %>", "<sone>", true, false, ""},
        {"<s %>", "<S one>", true, false, ""},
        {"<s %>", "<S one>", false, true, "one"},
        {"<z %>", "<Z one>", false, true, "one"},
        {"{%", "[x", false, false, ""},
        {"# %", "#  tail text\t ", true, true, "tail text"},
        {"</.>", "</anything>", true, true, ""},
        {"</.>", "</a> extra", true, false, ""},
        {"%.", "ab", true, false, ""},
        {"", "x", true, false, ""},
        {"x", "", true, false, ""},
        {"a.b", "a.x.b", true, true, ""},
        // A failure after the capture leaves no identifier behind.
        {"%>x", "ab>y", true, false, ""},
        {"%>. y", "ab>cz", true, false, ""},
        {"%>%.", "ab>cd", true, false, ""},
        {"%>", "ab> x", true, false, ""},
    };
    for (const Case& c : cases) {
        const MergeMarker marker(c.pattern, '.', '%', c.caseSensitive, true);
        // The stale value proves that a failed match clears the identifier.
        TextString identifier("stale");
        EXPECT_EQ(marker.Matches(c.line, identifier), c.matches) << c.pattern << " / " << c.line;
        EXPECT_STREQ(identifier, c.identifier) << c.pattern << " / " << c.line;
    }
    // With '\0' as the capture character, % is plain text and matches just itself.
    const MergeMarker endMarker("</%>", '.', '\0', true, false);
    TextString identifier;
    EXPECT_TRUE(endMarker.Matches("</%>", identifier));
    EXPECT_FALSE(endMarker.Matches("</x>", identifier));
}

}  // namespace
