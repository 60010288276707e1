/*
 * Exercises the configuration layer: configFromText turns INI text into a ProgramConfig of
 * per-section settings plus a list of problem messages, and loadOrCreateConfig, readConfig and
 * writeConfig move that config to and from a file. Values that are missing, empty, not http(s) or
 * out of range fall back to the same defaults that defaultConfigText parses to, and only some of
 * those fallbacks add a problem message. Writing goes through IniDocument, which keeps unknown
 * keys, comments and stray lines where they stand and adds what is missing. File tests run in a
 * TempDir, so each one starts from its own empty directory.
 */
#include "config/programconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ql::engine;
using namespace ql::engine::config;

namespace {

// Scratch directory for one test; the name joins the run's random seed and the current test's
// name, so two tests in one run never share a directory.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path()
            / ("ql-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left by an earlier run with the same seed and test name is removed first; the
        // file-count check in CreatesAMissingFileAndReadsItBack needs the directory to start
        // empty.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // Deletes the whole tree, including every file the test wrote into it.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Binary mode, so CRLF line ends come back exactly as stored and comparisons with expected text
// are byte for byte.
std::string readAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps the text's line ends as given; the temporary stream flushes and closes at the
// end of the statement, before the next read.
void writeAll(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

TEST(ProgramConfig, DefaultsPointAtTheStandIn)
{
    auto d = defaultSources();
    EXPECT_EQ(d.chart, "http://127.0.0.1:18631");
    EXPECT_EQ(d.site1History, d.chart);
    EXPECT_EQ(d.site1Main, d.chart);
    EXPECT_EQ(d.site2, d.chart);
    EXPECT_EQ(d.video, d.chart);
    // Checks the parsed default file text as well as the typed defaults, so the text written for a
    // new file and the built-in values agree.
    auto fromDefaultText = configFromText(defaultConfigText());
    EXPECT_EQ(fromDefaultText.document.value("sources", "site1_history"), "http://127.0.0.1:18631");
}

TEST(ProgramConfig, GatewayDefaultsAndFallbacks)
{
    const auto d = configFromText(defaultConfigText()).gateway;
    EXPECT_EQ(d.url, "http://127.0.0.1:18632");
    // Both gateway endpoints are the base url with a fixed path appended; the primary one has one
    // more directory segment.
    EXPECT_EQ(d.primaryGatewayUrl(), "http://127.0.0.1:18632/SSC/REved2.asp");
    EXPECT_EQ(d.secondaryGatewayUrl(), "http://127.0.0.1:18632/REved2.asp");
    EXPECT_EQ(d.requestKey, 357);
    EXPECT_EQ(d.responseKey, 233);

    // The url's trailing slash must not be doubled when the path is appended, and a site_url whose
    // scheme is not http(s) falls back to the default.
    const auto c = configFromText("[gateway]\nurl=http://gate.example:8080/\nsite_url=ftp://x\n"
                                  "request_key=601\nresponse_key=400\n");
    EXPECT_EQ(c.gateway.primaryGatewayUrl(), "http://gate.example:8080/SSC/REved2.asp");
    EXPECT_EQ(c.gateway.siteUrl, "http://127.0.0.1:18632"); // not http(s)
    EXPECT_EQ(c.gateway.requestKey, 357); // out of range: the default, and said
    EXPECT_EQ(c.gateway.responseKey, 400);
    // Of the three bad values only the out-of-range request_key raises a problem; the message
    // quotes the offending line and the default used instead.
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_NE(c.problems[0].find("request_key=601"), std::string::npos) << c.problems[0];
    EXPECT_NE(c.problems[0].find("357"), std::string::npos) << c.problems[0];
    EXPECT_TRUE(configFromText(defaultConfigText()).problems.empty());

    // Response keys reach 877: escaped answers hold nothing above "z".
    struct Case {
        const char *text;
        int key;
        bool said;
    } cases[] = {{"100", 100, false}, {"873", 873, false}, {"877", 877, false}, {"878", 233, true}, {"99", 233, true},
        {"abc", 233, true}, {"", 233, false}};
    // Each case checks both the value kept and whether a problem was raised: 878 and 99 lie
    // outside 100 to 877 and "abc" is no number, so they fall back to 233 with a message, while an
    // empty value falls back without one.
    for (const Case &k : cases) {
        const auto read = configFromText(std::string("[gateway]\nresponse_key=") + k.text + "\n");
        EXPECT_EQ(read.gateway.responseKey, k.key) << k.text;
        EXPECT_EQ(read.problems.size(), k.said ? 1u : 0u) << k.text;
    }
}

TEST(ProgramConfig, NoDrawsNoticeNamesTheSourcesAndTheFile)
{
    // Only chart is overridden, so the notice must show that value, the default for the other
    // sources as one name=value line each, and the config file's path with its [sources] section.
    const auto c = configFromText("[sources]\nchart=http://draws.example:81\n");
    const std::string notice = noDrawsNotice(c.sources, "/home/u/.qingluan/qingluan.ini");
    EXPECT_NE(notice.find("chart=http://draws.example:81\n"), std::string::npos) << notice;
    EXPECT_NE(notice.find("site2=http://127.0.0.1:18631\n"), std::string::npos) << notice;
    EXPECT_NE(notice.find("/home/u/.qingluan/qingluan.ini 的 [sources]"), std::string::npos) << notice;
    EXPECT_NE(notice.find("qingluan-drawsim"), std::string::npos) << notice;
}

TEST(ProgramConfig, PageDefaultsAndFallbacks)
{
    const auto d = configFromText(defaultConfigText()).pages;
    EXPECT_EQ(d.site, "http://127.0.0.1:18632/index.html");
    EXPECT_EQ(d.forum, "http://127.0.0.1:18632/board/index.html");
    EXPECT_EQ(d.calculatorPage(), "http://127.0.0.1:18632/tools/calculator/index.php");

    // calculatorPage appends its fixed path to the calculator base without doubling the trailing
    // slash; a file: scheme for site falls back to the default.
    const auto c = configFromText("[pages]\ncalculator=https://calc.example/\nsite=file:///etc/passwd\n");
    EXPECT_EQ(c.pages.calculatorPage(), "https://calc.example/tools/calculator/index.php");
    EXPECT_EQ(c.pages.site, d.site); // not http(s)
}

TEST(ProgramConfig, ChatDefaultsAndFallbacks)
{
    using ql::engine::chat::ChatFilter;
    const ChatFilter d = configFromText(defaultConfigText()).chat;
    EXPECT_EQ(d.windowClass, "TXGuiFoundation");
    EXPECT_EQ(d.excludedTitles, (std::vector<std::string> {"TXMenuWindow", "TXFloatingWnd"}));
    // Empty text gives the same excluded titles, so these defaults do not depend on the default
    // file's text.
    EXPECT_EQ(configFromText("").chat.excludedTitles, d.excludedTitles);

    // Blanks around the class are trimmed but blanks inside a title are kept; empty pieces between
    // bars are dropped.
    const ChatFilter c = configFromText("[chat]\nclass = qingluan-chatsim \nexcluded_titles=|菜单||浮动窗 口|\n").chat;
    EXPECT_EQ(c.windowClass, "qingluan-chatsim");
    EXPECT_EQ(c.excludedTitles, (std::vector<std::string> {"菜单", "浮动窗 口"}));

    // An empty class, and a title list with no non-empty piece, both fall back to the defaults
    // instead of leaving the filter empty.
    for (const char *text : {"[chat]\nclass=\nexcluded_titles=\n", "[chat]\nexcluded_titles=|||\n"}) {
        const ChatFilter e = configFromText(text).chat;
        EXPECT_EQ(e.windowClass, d.windowClass) << text;
        EXPECT_EQ(e.excludedTitles, d.excludedTitles) << text;
    }
}

TEST(ProgramConfig, CreatesAMissingFileAndReadsItBack)
{
    TempDir dir;
    const auto file = dir.path / "qingluan.ini";
    // The file does not exist yet, so it is created with exactly the default text and then parsed
    // like any other file.
    auto created = loadOrCreateConfig(file.string());
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(readAll(file), defaultConfigText());
    EXPECT_EQ(created->sources.site2, "http://127.0.0.1:18631");
    // Only the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    // Blanks around the key name and value are trimmed on reading, so this override counts.
    const std::string mine = "[sources]\nsite2 = http://10.0.0.2:8080\n";
    writeAll(file, mine);
    auto again = loadOrCreateConfig(file.string());
    ASSERT_TRUE(again);
    EXPECT_EQ(readAll(file), mine) << "an existing file is read, never replaced";
    EXPECT_EQ(again->sources.site2, "http://10.0.0.2:8080");
    EXPECT_EQ(again->sources.chart, "http://127.0.0.1:18631"); // missing key: default

    // readConfig only reads: a missing file is an error and nothing is created.
    EXPECT_FALSE(readConfig((dir.path / "none.ini").string()));
    // Creating a file in a missing directory fails, and the error names the path so the message
    // points at the cause.
    const auto uncreatable = loadOrCreateConfig((dir.path / "no-such-dir" / "q.ini").string());
    ASSERT_FALSE(uncreatable);
    EXPECT_NE(uncreatable.error().find("no-such-dir"), std::string::npos) << uncreatable.error();
}

TEST(ProgramConfig, BadLinesAndValuesFallBackSilently)
{
    // Lines before any section, a header without its closing bracket and lines with no '=' are all
    // skipped; section names and keys compare without case, and CRLF ends and surrounding blanks
    // are stripped.
    auto c = configFromText("\xEF\xBB\xBF" // a BOM is not part of the first line
                            "chart=http://outside-any-section\n"
                            "[sources\n"
                            "this line means nothing\n"
                            "[SOURCES]\r\n"
                            "  Chart =  http://a:1  \r\n"
                            "site1_history=file:///etc/passwd\n"
                            "site1_main=\n"
                            "site2=http://two:2 extra\n"
                            "video=HTTPS://video:3\n"
                            "chart=http://second:9\n"
                            "=novalue\n");
    EXPECT_EQ(c.sources.chart, "http://a:1"); // names ignore case; the first entry counts
    EXPECT_EQ(c.sources.site1History, "http://127.0.0.1:18631"); // not http(s)
    EXPECT_EQ(c.sources.site1Main, "http://127.0.0.1:18631"); // empty
    EXPECT_EQ(c.sources.site2, "http://127.0.0.1:18631"); // blank inside
    // The scheme check ignores case, so HTTPS passes and the value keeps its own case.
    EXPECT_EQ(c.sources.video, "HTTPS://video:3");
}

TEST(ProgramConfig, RewriteKeepsWhatItDoesNotKnow)
{
    TempDir dir;
    const auto file = dir.path / "qingluan.ini";
    const std::string original = "; my hosts\n"
                                 "[gateway]\n"
                                 "url=http://gw:1\n"
                                 "\n"
                                 "[sources]\n"
                                 "chart=http://c:1\n"
                                 "future_key=kept\n"
                                 "garbage line\n"
                                 "\n"
                                 "; chat windows\n"
                                 "[chat]\n"
                                 "class=窗口\n";
    writeAll(file, original);
    auto c = readConfig(file.string());
    ASSERT_TRUE(c);
    // Two sources are changed in memory before the config is written back over the same file.
    c->sources.chart = "http://changed:2";
    c->sources.video = "http://v:3";
    ASSERT_TRUE(writeConfig(file.string(), *c));
    const std::string after = readAll(file);
    // Changed keys are rewritten where they stand; missing keys of a present section follow that
    // section's last key line, so the garbage line and blank line stay below them; the absent
    // [pages] section is appended after a blank line, with calculator written as its base only.
    EXPECT_EQ(after,
        "; my hosts\n"
        "[gateway]\n"
        "url=http://gw:1\n"
        "site_url=http://127.0.0.1:18632\n"
        "request_key=357\n"
        "response_key=233\n"
        "\n"
        "[sources]\n"
        "chart=http://changed:2\n"
        "future_key=kept\n"
        "site1_history=http://127.0.0.1:18631\n"
        "site1_main=http://127.0.0.1:18631\n"
        "site2=http://127.0.0.1:18631\n"
        "video=http://v:3\n"
        "garbage line\n"
        "\n"
        "; chat windows\n"
        "[chat]\n"
        "class=窗口\n"
        "excluded_titles=TXMenuWindow|TXFloatingWnd\n"
        "\n"
        "[pages]\n"
        "site=http://127.0.0.1:18632/index.html\n"
        "forum=http://127.0.0.1:18632/board/index.html\n"
        "calculator=http://127.0.0.1:18632\n");
    // Re-parsing the written text finds each section once, in file order.
    EXPECT_EQ(
        configFromText(after).document.sections(), (std::vector<std::string> {"gateway", "sources", "chat", "pages"}));

    // Writing into a missing directory fails, and the error again names the path.
    const auto unwritable = writeConfig((dir.path / "no-such-dir" / "q.ini").string(), *c);
    ASSERT_FALSE(unwritable);
    EXPECT_NE(unwritable.error().find("no-such-dir"), std::string::npos) << unwritable.error();
}

TEST(IniDocument, SetValueAddsSectionsAndKeepsLinesOneEach)
{
    // The input has no final newline; setValue ends that line first, adds a blank line and the new
    // section, and turns the value's line break into a space so it stays on one line.
    auto doc = IniDocument::parse("a=1");
    doc.setValue("new", "k", "two\nlines");
    EXPECT_EQ(doc.text(), "a=1\n\n[new]\nk=two lines\n");
    EXPECT_EQ(doc.value("NEW", "K"), "two lines");
    // A key is looked up only in its own section; the empty section name reaches keys that come
    // before any header.
    EXPECT_FALSE(doc.value("new", "a"));
    EXPECT_EQ(doc.value("", "a"), "1");
}

TEST(IniDocument, ByteOrderMarkIsKeptSoASecondOneStaysText)
{
    // Two marks: the second is part of the first line, which is then no section header.
    const std::string text = "\xEF\xBB\xBF\xEF\xBB\xBF[s]\nurl=x\n";
    // text() gives back the input exactly, both marks included, and a re-parse sees the same
    // sections, so saving cannot turn the second mark's line into a header.
    const auto doc = IniDocument::parse(text);
    EXPECT_EQ(doc.text(), text);
    EXPECT_EQ(IniDocument::parse(doc.text()).sections(), doc.sections());
    EXPECT_FALSE(IniDocument::parse(doc.text()).value("s", "url"));
}

// The settings page's values survive a restart through [ui]; what no box could hold falls back.
TEST(ProgramConfig, UiSettingsRoundTripAndFallBack)
{
    // Empty text gives a default-constructed UiSettings; the fallback case at the end must match
    // this same value.
    EXPECT_EQ(configFromText("").ui, UiSettings {});
    UiSettings set {"500", "-30", true, true};
    IniDocument doc = IniDocument::parse("[sources]\nchart=http://h:1\n; mine\n");
    // setUiSettings writes the values into [ui] of an existing document, leaving other sections
    // and the comment line in place.
    setUiSettings(doc, set);
    const ProgramConfig back = configFromText(doc.text());
    EXPECT_EQ(back.ui, set);
    EXPECT_EQ(back.sources.chart, "http://h:1");
    EXPECT_NE(doc.text().find("; mine\n"), std::string::npos);

    // A line break in a text cannot split the file's lines.
    setUiSettings(doc, {"5\n[gateway]\nurl=http://evil", "0", false, false});
    // The line breaks become spaces, so the injected header stays inside record_count and
    // gateway.url keeps its default.
    EXPECT_EQ(configFromText(doc.text()).ui.recordCount, "5 [gateway] url=http://evil");
    EXPECT_EQ(configFromText(doc.text()).gateway.url, defaultGatewaySettings().url);

    // "yes" and "2" are not accepted as flag values and a 65-digit record_count is refused, so
    // every field falls back to its default.
    const ProgramConfig odd
        = configFromText("[ui]\nline2=yes\nno_popup=2\nrecord_count=" + std::string(65, '9') + "\n");
    EXPECT_EQ(odd.ui, UiSettings {});
}
