// The OpenDocument text over the shipped report template and small
// documents made here: text replaced within a paragraph (also across spans,
// escaped), pictures inserted after the placeholder's paragraph or at the
// end and listed in the manifest, and the saved zip read back with libzip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/report/OdtDocument.h"
#include "support/FifoWriter.h"
#include "support/OdtInspect.h"
#include "vantrel_source_dir.h"

namespace {

namespace fs = std::filesystem;

// Drives COdtDocument from load to save, checking each edit twice over: against the raw
// content.xml string and, where structure matters, against a tree from odttest::ParseXml. The
// fixture gives a test its own temporary folder, and WithBody swaps the template's text for a
// small body, so the edits run inside a real document's surroundings. ReplaceText and
// InsertPicture change the document in memory; only Save puts a file on disk, which the tests then
// read back as zip entries or through a second COdtDocument. XmlEscape is tested on its own at the
// end.
const std::string kTemplate = std::string(VANTREL_SOURCE_DIR) + "/shipped/实验模板/新建/默认实验报告.odt";
// Plain text, not XML: content.xml holds the angle brackets as &lt; and &gt;, so a search for this
// title only succeeds if entities are decoded before comparing.
const std::string kTitle = "<实验名称>";
const std::string kResults = "实验结果、数据分析";

class OdtDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "odt-test-XXXXXX").string();
    // mkdtemp writes the unique suffix over the X characters in place, so it needs the string's
    // own writable buffer, and m_dir may be set only after it has succeeded.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    m_dir = dir;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // The template with its text body replaced.
  static COdtDocument WithBody(const std::string& body) {
    COdtDocument doc;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a document.
    EXPECT_TRUE(doc.Load(kTemplate));
    std::string content = doc.GetContent();
    // 13 is the length of "<office:text>", so the replaced range starts right behind the tag. The
    // template has to hold that tag without attributes: with no match, npos + 13 would wrap round
    // to 12 and cut into the start of the file.
    const std::size_t from = content.find("<office:text>") + 13;
    content.replace(from, content.find("</office:text>") - from, body);
    doc.SetEntry("content.xml", content);
    return doc;
  }

  fs::path m_dir;
};

TEST_F(OdtDocumentTest, TheShippedTemplateHoldsBothPlaceholders) {
  COdtDocument doc;
  ASSERT_TRUE(doc.Load(kTemplate));
  EXPECT_TRUE(odttest::MimetypeAtFixedOffset(odttest::ReadBytes(kTemplate)));
  EXPECT_TRUE(odttest::ParseXml(doc.GetContent())->ok);
  // Replacing works on a copy, so the search for the second placeholder starts again from the
  // template as loaded.
  COdtDocument probe = doc;
  EXPECT_TRUE(probe.ReplaceText(kTitle, "x"));
  probe = doc;
  EXPECT_TRUE(probe.ReplaceText(kResults, "x"));
}

// One replacement case. The body and the expected result are raw XML, while the text to find and
// its replacement are plain text that ReplaceText has to match and escape itself.
struct TReplaceCase {
  const char* name;
  std::string body;
  std::string find;
  std::string replacement;
  bool found;
  std::string expected;  // the body afterwards
};

class OdtReplaceTest : public OdtDocumentTest, public testing::WithParamInterface<TReplaceCase> {};

TEST_P(OdtReplaceTest, ReplacesWithinOneParagraph) {
  const TReplaceCase& c = GetParam();
  COdtDocument doc = WithBody(c.body);
  EXPECT_EQ(doc.ReplaceText(c.find, c.replacement), c.found ? TRUE : FALSE);
  const std::string& content = doc.GetContent();
  const std::size_t from = content.find("<office:text>") + 13;
  EXPECT_EQ(content.substr(from, content.find("</office:text>") - from), c.expected);
  // Checked for the cases without a match too, since a refused replacement must also leave
  // well-formed XML.
  EXPECT_TRUE(odttest::ParseXml(content)->ok);
}

// The replacement lands where the match begins, the matched characters are removed from each later
// run, and tags in between stay. In AcrossSpans, "X" takes the place of the opening bracket and
// 实验, the span loses 名称 but remains as an empty element, and the "!" after the match is kept. In
// NumericEntity, &#x41; and &#66; decode to A and B, so with the literal C they match "ABC". Each
// case's name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdtReplaceTest,
    testing::Values(
        TReplaceCase{"Plain", "<text:p>名称：&lt;实验名称&gt;。</text:p>", kTitle, "Lab1", true, "<text:p>名称：Lab1。</text:p>"},
        TReplaceCase{"Escaped", "<text:p>&lt;实验名称&gt;</text:p>", kTitle, "a<&>\"'b", true,
                     "<text:p>a&lt;&amp;&gt;&quot;&apos;b</text:p>"},
        TReplaceCase{"AcrossSpans", "<text:p>&lt;实验<text:span text:style-name=\"T1\">名称</text:span>&gt;!</text:p>", kTitle,
                     "X", true, "<text:p>X<text:span text:style-name=\"T1\"></text:span>!</text:p>"},
        TReplaceCase{"OnlyTheFirst", "<text:p>ab</text:p><text:h>ab</text:h>", "ab", "c", true, "<text:p>c</text:p><text:h>ab</text:h>"},
        TReplaceCase{"InAHeading", "<text:p>a</text:p><text:h text:outline-level=\"1\">ab</text:h>", "ab", "c", true,
                     "<text:p>a</text:p><text:h text:outline-level=\"1\">c</text:h>"},
        TReplaceCase{"NotAcrossParagraphs", "<text:p>a</text:p><text:p>b</text:p>", "ab", "c", false,
                     "<text:p>a</text:p><text:p>b</text:p>"},
        TReplaceCase{"NotInMarkup", "<text:p text:style-name=\"ab\">x</text:p>", "ab", "c", false,
                     "<text:p text:style-name=\"ab\">x</text:p>"},
        TReplaceCase{"NumericEntity", "<text:p>&#x41;&#66;C</text:p>", "ABC", "d", true, "<text:p>d</text:p>"},
        TReplaceCase{"Missing", "<text:p>x</text:p>", kTitle, "y", false, "<text:p>x</text:p>"},
        // An '&' whose ';' comes only after markup starts no entity: it is
        // text, and the markup after it stays markup.
        TReplaceCase{"AnAmpersandBeforeMarkupIsText", "<text:p>a&<text:s/>;b</text:p>", "a&;b", "c", true,
                     "<text:p>c<text:s/></text:p>"}),
    [](const testing::TestParamInfo<TReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(OdtDocumentTest, PicturesGoBelowThePlaceholderLaterFirstAndIntoTheManifest) {
  COdtDocument doc;
  ASSERT_TRUE(doc.Load(kTemplate));
  ASSERT_TRUE(doc.InsertPicture(kResults, odttest::MakePng(40, 30)));
  ASSERT_TRUE(doc.InsertPicture(kResults, odttest::MakePng(1200, 600)));
  const std::string path = (m_dir / "r.odt").string();
  ASSERT_TRUE(doc.Save(path));

  EXPECT_TRUE(odttest::MimetypeAtFixedOffset(odttest::ReadBytes(path)));
  const auto entries = odttest::ReadZip(path);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "mimetype");
  // An OpenDocument file keeps its mimetype entry first and uncompressed, so that the type can be
  // read at a fixed place without unpacking.
  EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
  const auto content = odttest::ParseXml(odttest::Find(entries, "content.xml")->data);
  ASSERT_TRUE(content->ok) << content->error;
  const odttest::TNode* text = content->root.Descendant("office:text");
  ASSERT_NE(text, nullptr);
  std::size_t at = 0;
  while (at < text->children.size() && text->children[at]->text != kResults) ++at;
  // Covers two failures at once: if the placeholder's paragraph was not found, `at` equals the
  // number of children, and if it was found, two siblings must still follow it for the loop below.
  ASSERT_LT(at + 2, text->children.size());
  std::vector<std::string> hrefs;
  for (std::size_t k = at + 1; k <= at + 2; ++k) {
    const odttest::TNode* image = text->children[k]->Descendant("draw:image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(text->children[k]->Descendant("draw:frame")->Attribute("text:anchor-type"), "as-char");
    hrefs.push_back(image->Attribute("xlink:href"));
  }
  // The later, wider picture first; its frame is held to the text width.
  EXPECT_EQ(hrefs[0], "Pictures/report-2.png");
  // Names count in order of insertion, not of position: the first picture inserted keeps number 1
  // although the second now stands above it.
  EXPECT_EQ(hrefs[1], "Pictures/report-1.png");
  EXPECT_EQ(text->children[at + 1]->Descendant("draw:frame")->Attribute("svg:width"), "16.000cm");
  // The height follows the picture's shape: 1200 by 600 pixels is 2:1, so a width of 16 cm gives 8
  // cm.
  EXPECT_EQ(text->children[at + 1]->Descendant("draw:frame")->Attribute("svg:height"), "8.000cm");

  const auto manifest = odttest::ParseXml(odttest::Find(entries, "META-INF/manifest.xml")->data);
  ASSERT_TRUE(manifest->ok);
  const int sizes[][2] = {{40, 30}, {1200, 600}};
  for (int k = 0; k < 2; ++k) {
    const std::string name = "Pictures/report-" + std::to_string(k + 1) + ".png";
    const odttest::TZipEntry* picture = odttest::Find(entries, name);
    ASSERT_NE(picture, nullptr) << name;
    int w = 0, h = 0;
    // The size comes from the stored PNG itself, which shows that only the frame was scaled and
    // the picture's pixels were kept.
    ASSERT_TRUE(PngSize(picture->data, &w, &h));
    EXPECT_EQ(w, sizes[k][0]);
    EXPECT_EQ(h, sizes[k][1]);
    bool listed = false;
    for (const auto& entry : manifest->root.children[0]->children)
      listed = listed || (entry->Attribute("manifest:full-path") == name && entry->Attribute("manifest:media-type") == "image/png");
    EXPECT_TRUE(listed) << name;
  }
}

TEST_F(OdtDocumentTest, WithoutThePlaceholderThePictureGoesToTheEnd) {
  COdtDocument doc = WithBody("<text:p>a</text:p><text:p>b</text:p>");
  ASSERT_TRUE(doc.InsertPicture(kResults, odttest::MakePng(4, 4)));
  const auto content = odttest::ParseXml(doc.GetContent());
  ASSERT_TRUE(content->ok);
  const odttest::TNode* text = content->root.Descendant("office:text");
  // Two paragraphs and the picture's own make three; a missing placeholder is therefore no failure
  // for InsertPicture, unlike for ReplaceText.
  ASSERT_EQ(text->children.size(), 3u);
  EXPECT_NE(text->children[2]->Descendant("draw:image"), nullptr);
}

// Paragraphs nested thousands deep, as a damaged or hostile report holds
// them: a nested paragraph's text is part of each paragraph around it, so
// the outermost one holding the text is the one found.
TEST_F(OdtDocumentTest, DeeplyNestedParagraphsAreSearchedAsAWhole) {
  const std::string input = std::string(VANTREL_SOURCE_DIR) + "/tests/platform/report/inputs/nested-paragraphs.odt";
  COdtDocument nested;
  ASSERT_TRUE(nested.Load(input));
  const std::string before = nested.GetContent();
  EXPECT_FALSE(nested.ReplaceText(kTitle, "x"));
  // A search without a match must leave the content byte for byte as it was.
  EXPECT_EQ(nested.GetContent(), before);
  ASSERT_TRUE(nested.InsertPicture(kResults, odttest::MakePng(4, 4)));
  const std::string& after = nested.GetContent();
  const std::size_t picture = after.find("<draw:image");
  ASSERT_NE(picture, std::string::npos);
  // At the end of the text: every paragraph closes before it.
  const std::size_t pictureEnd = after.find("</draw:frame></text:p>", picture) + 22;
  EXPECT_EQ(after.substr(pictureEnd, 14), "</office:text>");
  // The nearest "<text:p" before the picture opens the picture's own paragraph. The 9 characters
  // ahead of it being a closing tag shows that the picture is not nested in another paragraph.
  EXPECT_EQ(after.substr(after.rfind("<text:p", picture) - 9, 9), "</text:p>");

  constexpr int kDepth = 4000;
  std::string body;
  for (int k = 0; k < kDepth; ++k) body += "<text:p>x";
  // The title sits in the innermost of the 4000 paragraphs and is split by a span, so nesting and
  // matching across runs are tested together.
  body += "&lt;实验<text:span>名称</text:span>&gt;";
  for (int k = 0; k < kDepth; ++k) body += "</text:p>";
  body += "<text:p>b</text:p>";
  COdtDocument doc = WithBody(body);
  ASSERT_TRUE(doc.ReplaceText(kTitle, "Lab 1"));
  std::string expected;
  for (int k = 0; k < kDepth; ++k) expected += "<text:p>x";
  expected += "Lab 1<text:span></text:span>";
  for (int k = 0; k < kDepth; ++k) expected += "</text:p>";
  expected += "<text:p>b</text:p>";
  const std::string& content = doc.GetContent();
  const std::size_t from = content.find("<office:text>") + 13;
  EXPECT_EQ(content.substr(from, content.find("</office:text>") - from), expected);
  EXPECT_FALSE(doc.ReplaceText(kTitle, "again"));

  // The picture goes after the outermost paragraph, before the last one.
  COdtDocument pictured = WithBody(body);
  ASSERT_TRUE(pictured.InsertPicture("名称", odttest::MakePng(4, 4)));
  const std::string& withPicture = pictured.GetContent();
  const std::size_t image = withPicture.find("<draw:image");
  ASSERT_NE(image, std::string::npos);
  const std::size_t last = withPicture.find("<text:p>b</text:p>");
  EXPECT_EQ(withPicture.substr(last - 22, 22), "</draw:frame></text:p>");
  // 18 characters are two closing tags. Together with the check above, that the picture's
  // paragraph directly precedes the last one, this places it after the whole nest and not between
  // two of its levels.
  EXPECT_EQ(withPicture.substr(withPicture.rfind("<text:p", image) - 18, 18), "</text:p></text:p>");
}

TEST_F(OdtDocumentTest, RefusesWhatIsNoPictureOrNoDocument) {
  COdtDocument doc;
  ASSERT_TRUE(doc.Load(kTemplate));
  EXPECT_FALSE(doc.InsertPicture(kResults, "GIF89a"));
  EXPECT_FALSE(doc.InsertPicture(kResults, std::string()));
  const std::string junk = (m_dir / "junk.odt").string();
  // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
  // the file closed before Load reads it.
  std::ofstream(junk) << "not a zip";
  COdtDocument other;
  EXPECT_FALSE(other.Load(junk));
  EXPECT_FALSE(other.Load((m_dir / "missing.odt").string()));
  EXPECT_TRUE(other.GetEntries().empty());
  // A FIFO named like a report is refused at once, not waited on.
  testfifo::CFifoWriter fifo((m_dir / "fifo.odt").string(), "not a zip either");
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_FALSE(other.Load((m_dir / "fifo.odt").string()));
  // Goes further than the FALSE result: the FIFO must be turned away without being opened for
  // reading, as such an open can block until a writer appears.
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

TEST_F(OdtDocumentTest, SavingReplacesAtomicallyOrNeverWhenAskedNotTo) {
  COdtDocument doc;
  ASSERT_TRUE(doc.Load(kTemplate));
  const std::string path = (m_dir / "r.odt").string();
  std::ofstream(path) << "earlier";
  EXPECT_FALSE(doc.Save(path, TRUE));
  // Callers can tell an existing file from other failures by errno, so it has to be read before
  // any other call can change it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(odttest::ReadBytes(path), "earlier");
  ASSERT_TRUE(doc.Save(path));
  COdtDocument back;
  EXPECT_TRUE(back.Load(path));
  EXPECT_EQ(back.GetContent(), doc.GetContent());
  // A folder that cannot be written leaves the file as it was and no
  // temporary file behind (skipped as root, who may write anyway).
  if (::geteuid() != 0) {
    ::chmod(m_dir.c_str(), 0555);
    // The existing file is still writable; what the 0555 folder denies is creating or renaming
    // entries in it. A non-fatal check lets the test reach the chmod below, without which TearDown
    // could not empty the folder.
    EXPECT_FALSE(doc.Save(path));
    ::chmod(m_dir.c_str(), 0755);
  }
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(m_dir)) files += entry.is_regular_file() ? 1 : 0;
  // Exactly the report itself: a temporary file left by any of the saves would make it two.
  EXPECT_EQ(files, 1u);
}

// A report of a name of 255 bytes is written (its temporary name was 12
// bytes longer and failed).
TEST_F(OdtDocumentTest, AReportOfANameOf255BytesIsWritten) {
  COdtDocument doc;
  ASSERT_TRUE(doc.Load(kTemplate));
  // 251 letters and the 4 bytes of ".odt" make 255, the longest file name that common Linux file
  // systems take.
  const std::string path = (m_dir / (std::string(251, 'r') + ".odt")).string();
  // The first save creates the file under a free name and the second replaces it, so both ways of
  // saving meet the long name.
  ASSERT_TRUE(doc.Save(path, TRUE));
  ASSERT_TRUE(doc.Save(path));
  COdtDocument back;
  EXPECT_TRUE(back.Load(path));
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(m_dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST(OdtEscapeTest, EscapesMarkupAndDropsControlCharacters) {
  EXPECT_EQ(XmlEscape("a<b>&\"'c"), "a&lt;b&gt;&amp;&quot;&apos;c");
  // XML 1.0 does not allow the character 0x01, so it is dropped, while the tab is allowed and
  // stays: five bytes go in and four come out.
  EXPECT_EQ(XmlEscape(std::string("x\x01y\tz", 5)), "xy\tz");
  // UTF-8 bytes above 0x7F are negative where char is signed, and must not be mistaken for control
  // characters.
  EXPECT_EQ(XmlEscape("中文"), "中文");
}

}  // namespace
