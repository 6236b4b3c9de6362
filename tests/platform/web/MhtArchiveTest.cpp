// The guide unpacker over archives built here: each transfer encoding,
// references by location and by "cid:", hostile locations, the bounds and
// broken archives. Every case runs in a fresh temporary root and checks that
// nothing is left outside the private folder (and, on failure, nothing at
// all).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/web/MhtArchive.h"
#include "support/FifoWriter.h"

namespace {

namespace fs = std::filesystem;

struct TPart {
  std::string headers;  // extra header lines, each ending in "\r\n"
  std::string body;
};

std::string Archive(const std::vector<TPart>& parts, const std::string& boundary = "=_B_",
                    bool closing = true, const std::string& topExtra = std::string()) {
  std::string out = "From: <Saved by Vantrel>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                    "\tboundary=\"" + boundary + "\";\r\n\ttype=\"text/html\"\r\n" + topExtra + "\r\n"
                    "This is a multi-part message in MIME format.\r\n\r\n";
  for (const TPart& part : parts) out += "--" + boundary + "\r\n" + part.headers + "\r\n" + part.body + "\r\n";
  if (closing) out += "--" + boundary + "--\r\n";
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MhtArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string root = (fs::temp_directory_path() / "mht-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    m_root = root;
    // The folder the private folder is made in; everything else in m_root
    // must stay as it was.
    fs::create_directories(m_root / "tmp" / "a" / "b");
    fs::create_directories(m_root / "x");
  }
  void TearDown() override { fs::remove_all(m_root); }

  std::string Tmp() const { return (m_root / "tmp" / "a" / "b").string(); }

  // Every file below the root outside the private folder.
  std::vector<std::string> Strays(const std::string& folder) const {
    std::vector<std::string> strays;
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
      if (!folder.empty() && entry.path().string().rfind(folder, 0) == 0) continue;
      if (!entry.is_directory()) strays.push_back(entry.path().string());
      else if (entry.path().parent_path() == fs::path(Tmp())) strays.push_back(entry.path().string());
    }
    return strays;
  }

  fs::path m_root;
};

TEST_F(MhtArchiveTest, EachEncodingDecodesAndTheLinksPointAtTheMadeNames) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\x01\x02\xff", 4);
  const std::vector<TPart> parts = {
      {"Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n"
       "Content-Location: file:///C:/guide/index.htm\r\n",
       "<html><body><h1>Free=\r\n fall</h1><img src=3D\"index_files/a.png\"><img src=3D'cid:pic2@x'>"
       "<link href=3D\"style.css\" rel=3Dstylesheet><a href=3D\"https://example.invalid/\">x</a>=E4=BD=A0</body></html>"},
      {"Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: file:///C:/guide/index_files/a.png\r\n",
       "iVBORw0KGgoAAQL/\r\n"},
      {"Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <pic2@x>\r\n", "iVBORw0K\r\nGgoAAQL/"},
      {"Content-Type: text/css\r\nContent-Transfer-Encoding: 7bit\r\nContent-Location: file:///C:/guide/style.css\r\n",
       "body { background: url( 'index_files/a.png' ) }"},
      {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n", "\xe4\xbd\xa0\xe5\xa5\xbd"},
  };
  CMhtArchive archive;
  ASSERT_TRUE(archive.UnpackBytes(Archive(parts), Tmp())) << archive.GetErrorDetail();
  ASSERT_EQ(archive.GetParts().size(), 5u);
  const std::string folder = archive.GetFolder();
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(archive.GetPagePath(), folder + "/1.html");

  const std::string html = ReadFile(archive.GetPagePath());
  EXPECT_NE(html.find("<h1>Free fall</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<img src=\"2.png\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<img src='3.png'>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"4.css\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"https://example.invalid/\""), std::string::npos) << html;
  EXPECT_NE(html.find("\xe4\xbd\xa0"), std::string::npos);
  EXPECT_EQ(ReadFile(folder + "/2.png"), png);
  EXPECT_EQ(ReadFile(folder + "/3.png"), png);
  EXPECT_EQ(ReadFile(folder + "/4.css"), "body { background: url( '2.png' ) }");
  EXPECT_EQ(ReadFile(folder + "/5.txt"), "\xe4\xbd\xa0\xe5\xa5\xbd");
  EXPECT_TRUE(Strays(folder).empty());

  archive.Remove();
  EXPECT_FALSE(fs::exists(folder));
}

// Locations that would leave the folder if they were used as names stay
// names of the map: the part is written under our name, the link follows.
TEST_F(MhtArchiveTest, HostileLocationsAreOnlyMapKeys) {
  for (const std::string location : {"../../x/evil.png", "/tmp/evil.png", "..", "file:///../../x/evil.png", "a/../../../x/evil.png"}) {
    SCOPED_TRACE(location);
    const std::vector<TPart> parts = {
        {"Content-Type: text/html\r\n", "<img src=\"" + location + "\">"},
        {"Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + location + "\r\n", "AAEC"},
    };
    CMhtArchive archive;
    ASSERT_TRUE(archive.UnpackBytes(Archive(parts), Tmp())) << archive.GetErrorDetail();
    EXPECT_EQ(ReadFile(archive.GetPagePath()), "<img src=\"2.png\">");
    EXPECT_EQ(ReadFile(archive.GetFolder() + "/2.png"), std::string("\0\x01\x02", 3));
    EXPECT_TRUE(Strays(archive.GetFolder()).empty());
    EXPECT_FALSE(fs::exists("/tmp/evil.png"));
  }
}

TEST_F(MhtArchiveTest, NestedMultipartPartsAreFound) {
  const std::string inner = "Content-Type: multipart/alternative; boundary=\"inner\"\r\n";
  const std::string innerBody =
      "--inner\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
      "--inner\r\nContent-Type: text/html\r\nContent-Location: page.htm\r\n\r\n<img src=\"p.png\">\r\n--inner--";
  const std::vector<TPart> parts = {
      {inner, innerBody},
      {"Content-Type: image/png\r\nContent-Location: p.png\r\n", "PNG"},
  };
  CMhtArchive archive;
  ASSERT_TRUE(archive.UnpackBytes(Archive(parts), Tmp())) << archive.GetErrorDetail();
  ASSERT_EQ(archive.GetParts().size(), 3u);
  EXPECT_EQ(archive.GetPagePath(), archive.GetFolder() + "/2.html");
  EXPECT_EQ(ReadFile(archive.GetPagePath()), "<img src=\"3.png\">");
  EXPECT_TRUE(Strays(archive.GetFolder()).empty());
}

// A link's "&amp;" is decoded once, as the page's text holds it:
// "a&amp;amp;b.png" names the part at "a&amp;b.png", not the one at
// "a&b.png".
TEST_F(MhtArchiveTest, AnAmpersandInALinkIsDecodedOnce) {
  const std::vector<TPart> parts = {
      {"Content-Type: text/html\r\n", "<img src=\"a&amp;amp;b.png\"><img src=\"a&amp;b.png\"><img src=\"a&b.png\">"},
      {"Content-Type: image/png\r\nContent-Location: a&b.png\r\n", "one"},
      {"Content-Type: image/png\r\nContent-Location: a&amp;b.png\r\n", "two"},
  };
  CMhtArchive archive;
  ASSERT_TRUE(archive.UnpackBytes(Archive(parts), Tmp())) << archive.GetErrorDetail();
  EXPECT_EQ(ReadFile(archive.GetPagePath()), "<img src=\"3.png\"><img src=\"2.png\"><img src=\"2.png\">");
}

// References whose end never comes (a "url(" without its ")", a quote left
// open) stay as they are, and cost the rewriting one look at each byte of
// the page, not one more scan to its end at every reference after them.
TEST_F(MhtArchiveTest, ReferencesWithoutTheirEndCostOneScan) {
  struct TCase {
    const char* name;
    std::string head;  // once, at the start
    std::string unit;  // repeated to fill the page
  };
  const TCase cases[] = {
      {"url( without its end", "", "url("},
      {"url( before each line", "", "url(\n"},
      {"url( after an open quote", "url(\"", "url(x"},
      {"url( after an open single quote", "<b style=\"background:url('", "url(x"},
  };
  constexpr std::size_t kPageBytes = 16 << 10;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string page = c.head;
    while (page.size() < kPageBytes) page += c.unit;
    CMhtArchive archive;
    const long long before = GetReferenceScanCount();
    ASSERT_TRUE(archive.UnpackBytes(Archive({{"Content-Type: text/html\r\n", page}}), Tmp()))
        << archive.GetErrorDetail();
    EXPECT_LE(GetReferenceScanCount() - before, static_cast<long long>(3 * page.size()));
    EXPECT_EQ(ReadFile(archive.GetPagePath()), page);
  }
}

// Past a bound or broken: FALSE, the error, and nothing left on disk.
struct TBadCase {
  const char* name;
  std::string archive;
  EMhtError error;
  // When set, the archive is one page of that many bytes, made in the test
  // itself: the table is built in every process that lists or runs a case.
  std::size_t pageBytes = 0;
};

std::vector<TBadCase> BadCases() {
  const TPart page = {"Content-Type: text/html\r\n", "<p>x</p>"};
  std::vector<TBadCase> cases;
  cases.push_back({"MissingClosingBoundary", Archive({page}, "=_B_", false), EMhtError::Broken});
  cases.push_back({"NoBoundaryLine", "Content-Type: multipart/related; boundary=\"q\"\r\n\r\n<p>x</p>\r\n", EMhtError::Broken});
  cases.push_back({"NoBoundaryParameter", "Content-Type: multipart/related\r\n\r\n--\r\n", EMhtError::Broken});
  cases.push_back({"NoContentType", "Subject: x\r\n\r\n<p>x</p>", EMhtError::Broken});
  cases.push_back({"HeadersWithoutEnd", "Content-Type: text/html", EMhtError::Broken});
  cases.push_back({"BadBase64", Archive({{"Content-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n", "PGg+*x"}}),
                   EMhtError::Broken});
  cases.push_back({"UnknownEncoding", Archive({{"Content-Type: text/html\r\nContent-Transfer-Encoding: x-uue\r\n", "x"}}),
                   EMhtError::Broken});
  cases.push_back({"NoPage", Archive({{"Content-Type: image/png\r\n", "x"}}), EMhtError::NoPage});
  cases.push_back({"HeaderLineTooLong",
                   Archive({{"Content-Type: text/html\r\nX-Long: " + std::string(CMhtArchive::kMaxHeaderLine, 'a') + "\r\n", "x"}}),
                   EMhtError::LineTooLong});
  cases.push_back({"FoldedHeaderTooLong",
                   Archive({{"Content-Type: text/html\r\nX-Long: a\r\n" + [] {
                               std::string folded;
                               for (int k = 0; k < 200; ++k) folded += " " + std::string(60, 'b') + "\r\n";
                               return folded;
                             }(), "x"}}),
                   EMhtError::LineTooLong});
  std::vector<TPart> many(CMhtArchive::kMaxParts + 1, page);
  cases.push_back({"TooManyParts", Archive(many), EMhtError::TooManyParts});
  std::string deep = "Content-Type: text/html\r\n\r\nx";
  for (int k = 0; k <= CMhtArchive::kMaxDepth; ++k) {
    const std::string b = "d" + std::to_string(k);
    deep = "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" + deep + "\r\n--" + b + "--\r\n";
  }
  cases.push_back({"NestedTooDeep", deep, EMhtError::Broken});
  // No encoding grows, so the unpacked bound stands behind the archive
  // bound; the decoders' limit is shown on its own below.
  cases.push_back({"ArchiveTooLarge", std::string(), EMhtError::ArchiveTooLarge, CMhtArchive::kMaxArchiveBytes});
  return cases;
}

class MhtBadArchiveTest : public MhtArchiveTest, public testing::WithParamInterface<TBadCase> {};

TEST_P(MhtBadArchiveTest, FailsAndLeavesNothing) {
  CMhtArchive archive;
  const std::string bytes = GetParam().pageBytes
      ? Archive({{"Content-Type: text/html\r\n", std::string(GetParam().pageBytes, 'x')}})
      : GetParam().archive;
  EXPECT_FALSE(archive.UnpackBytes(bytes, Tmp()));
  EXPECT_EQ(archive.GetError(), GetParam().error) << MhtErrorName(archive.GetError()) << ": " << archive.GetErrorDetail();
  EXPECT_FALSE(archive.GetErrorDetail().empty());
  EXPECT_TRUE(archive.GetFolder().empty());
  EXPECT_TRUE(Strays(std::string()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MhtBadArchiveTest, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<TBadCase>& info) { return std::string(info.param.name); });

// The archive's "start" names the page by its Content-ID; without it the
// first HTML part is the page.
TEST_F(MhtArchiveTest, ThePageIsTheStartPartOrTheFirstHtml) {
  const std::string parts =
      "--b\r\nContent-Type: text/html\r\nContent-ID: <p1@x>\r\n\r\none\r\n"
      "--b\r\nContent-Type: text/html\r\nContent-ID: <p2@x>\r\n\r\ntwo\r\n--b--\r\n";
  CMhtArchive archive;
  ASSERT_TRUE(archive.UnpackBytes("Content-Type: multipart/related; boundary=b; start=\"<p2@x>\"\r\n\r\n" + parts, Tmp()));
  EXPECT_EQ(ReadFile(archive.GetPagePath()), "two");
  ASSERT_TRUE(archive.UnpackBytes("Content-Type: multipart/related; boundary=b\r\n\r\n" + parts, Tmp()));
  EXPECT_EQ(ReadFile(archive.GetPagePath()), "one");
}

// An earlier folder goes at the next unpacking, also when that one fails.
TEST_F(MhtArchiveTest, TheNextUnpackingRemovesTheEarlierFolder) {
  CMhtArchive archive;
  ASSERT_TRUE(archive.UnpackBytes(Archive({{"Content-Type: text/html\r\n", "<p>1</p>"}}), Tmp()));
  const std::string first = archive.GetFolder();
  ASSERT_TRUE(archive.UnpackBytes(Archive({{"Content-Type: text/html\r\n", "<p>2</p>"}}), Tmp()));
  EXPECT_FALSE(fs::exists(first));
  const std::string second = archive.GetFolder();
  EXPECT_FALSE(archive.UnpackBytes("garbage", Tmp()));
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(MhtArchiveTest, FromAFileAndTheReadTest) {
  const fs::path guide = m_root / "x" / "guide.mht";
  {
    std::ofstream out(guide, std::ios::binary);
    out << Archive({{"Content-Type: text/html\r\n", "<h1>Guide</h1>"}});
  }
  const auto before = fs::last_write_time(guide);
  ::chmod(guide.c_str(), 0444);
  EXPECT_TRUE(IsGuideReadable(guide.string()));
  CMhtArchive archive;
  ASSERT_TRUE(archive.Unpack(guide.string(), Tmp())) << archive.GetErrorDetail();
  EXPECT_EQ(ReadFile(archive.GetPagePath()), "<h1>Guide</h1>");
  EXPECT_EQ(fs::last_write_time(guide), before);
  EXPECT_FALSE(IsGuideReadable((m_root / "x").string()));
  EXPECT_FALSE(IsGuideReadable((m_root / "x" / "missing.mht").string()));
  EXPECT_FALSE(archive.Unpack((m_root / "x" / "missing.mht").string(), Tmp()));
  EXPECT_EQ(archive.GetError(), EMhtError::CannotRead);

  // A FIFO named like a guide is refused at once, not waited on.
  const std::string fifoPath = (m_root / "x" / "fifo.mht").string();
  testfifo::CFifoWriter fifo(fifoPath, Archive({{"Content-Type: text/html\r\n", "<h1>Pipe</h1>"}}));
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_FALSE(IsGuideReadable(fifoPath));
  EXPECT_FALSE(archive.Unpack(fifoPath, Tmp()));
  EXPECT_EQ(archive.GetError(), EMhtError::CannotRead);
  EXPECT_EQ(archive.GetErrorDetail(), "cannot open: not a regular file");
  EXPECT_FALSE(fifo.WasOpenedToRead());
}

TEST(MhtDecodeTest, Decoders) {
  std::string out;
  EXPECT_TRUE(DecodeBase64("aGVs\r\nbG8=", &out, 100));
  EXPECT_EQ(out, "hello");
  EXPECT_TRUE(DecodeBase64("aGVsbA", &out, 100));  // padding left out
  EXPECT_EQ(out, "hell");
  EXPECT_FALSE(DecodeBase64("aGVsbA==aa", &out, 100));
  EXPECT_FALSE(DecodeBase64("a", &out, 100));
  EXPECT_FALSE(DecodeBase64("aGVsbG8=", &out, 4));
  EXPECT_TRUE(DecodeQuotedPrintable("a=3Db=\r\nc=\nd =ZZ=4", &out, 100));
  EXPECT_EQ(out, "a=bcd =ZZ=4");
  EXPECT_FALSE(DecodeQuotedPrintable("abcdef", &out, 5));
}

TEST(HtmlDeclaredCharsetTest, EitherMetaFormBeforeTheBody) {
  struct TCase {
    const char* html;
    const char* charset;
  };
  const TCase cases[] = {
      {"<html><head><meta charset=\"utf-8\"><title>t</title></head><body></body></html>", "utf-8"},
      {"<HEAD><META CHARSET=UTF-8></HEAD>", "utf-8"},
      {"<head><meta charset='GB2312' /></head>", "gb2312"},
      {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>", "utf-8"},
      {"<head><meta content='text/html; charset=\"GBK\"' http-equiv=content-type></head>", "gbk"},
      {"<head><meta name=\"viewport\" content=\"width=device-width\"><meta charset=\"big5\"></head>", "big5"},
      // The first declaration counts.
      {"<meta charset=\"utf-8\"><meta charset=\"gbk\">", "utf-8"},
      // None, or only where it no longer counts.
      {"<html><head><title>charset=utf-8</title></head><body>x</body></html>", ""},
      {"<head><!-- <meta charset=\"gbk\"> --></head><body></body>", ""},
      {"<head></head><body><meta charset=\"gbk\"></body>", ""},
      {"<head><meta http-equiv=\"refresh\" content=\"text/html; charset=gbk\"></head>", ""},
      {"<head><meta charset=\"\"><metadata charset=\"gbk\"></head>", ""},
      {"<head><meta charset=\"utf-8", "utf-8"},
      {"<head><meta", ""},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlDeclaredCharset(c.html), c.charset) << c.html;
}

}  // namespace
