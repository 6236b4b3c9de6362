// The experiment document's file without windows: the information block and
// its lock field, the order of the parts, round trips of full documents,
// older versions, damaged files, and the atomic save with its failures.
// Pages are stand-ins that write a marker and a name.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CollectorStandIn.h"
#include "DocumentFileSupport.h"
#include "support/AppStandIns.h"
#include "support/FifoWriter.h"
#include "support/CollectorStandIn.h"
#include "acquisition/CollectManager.h"
#include "acquisition/SampleTables.h"
#include "acquisition/SensorTableSupport.h"
#include "app/DocumentFile.h"
#include "app/FrameLink.h"
#include "app/GlobalObjects.h"
#include "app/TempDir.h"
#include "app/ZubApp.h"
#include "base/StringIds.h"
#include "base/StringTable.h"
#include "base/Syslog.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/SensorCodes.h"
#include "platform/afx/Guid.h"
#include "platform/afx/Archive.h"
#include "platform/afx/TextCodec.h"
#include "vantrel_source_dir.h"

using namespace sensortest;
using doctest::CStandInPages;

namespace {

using Bytes = std::vector<BYTE>;

class CQuietDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL) override {}
};

std::map<int, RowSpec> DocumentOverrides() {
  std::map<int, RowSpec> o = StandardOverrides();
  o[4].symbol = "F";
  o[6].symbol = "pH";
  return o;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Equal bytes, or the first offset where they part with the bytes around it.
::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto around = [at](const Bytes& x) {
    std::string out;
    for (std::size_t i = at >= 8 ? at - 8 : 0; i < std::min(x.size(), at + 16); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, i == at ? "[%02x" : " %02x", x[i]);
      out += hex;
    }
    return out;
  };
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at " << at << ":\n  "
                                       << around(a) << "\n  " << around(b);
}

void PutInt(Bytes& bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// PBKDF2 with HMAC-SHA-256 written out from its definition (one block of
// 32 bytes, the first 16 kept), to check the codec's digest against.
Bytes Pbkdf2Sha256(const std::string& password, const BYTE* salt, std::size_t saltSize,
                   int iterations) {
  Bytes first(salt, salt + saltSize);
  first.insert(first.end(), {0, 0, 0, 1});
  BYTE u[32];
  unsigned int length = 0;
  HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()), first.data(),
       first.size(), u, &length);
  BYTE t[32];
  std::memcpy(t, u, sizeof t);
  for (int i = 1; i < iterations; ++i) {
    BYTE next[32];
    HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()), u, sizeof u, next,
         &length);
    std::memcpy(u, next, sizeof u);
    for (int k = 0; k < 32; ++k) t[k] ^= u[k];
  }
  return Bytes(t, t + 16);
}

const BYTE kSalt[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A random source giving 0, 1, 2, ... so salts are known.
bool CountingRandom(BYTE* out, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<BYTE>(i);
  return true;
}

class DocumentFileTest : public SensorTableTest {
 protected:
  void SetUp() override {
    Install(MakeTableText(DocumentOverrides()));
    RegisterSerialClasses();
    CCollectorStandIn::SetOpen(theCollectManager.GetCollector(), FALSE);
    theCollectManager.Reset();
    theCollectManager.Initialize();
    SetAcquisitionApp(&theApp);
    theApp.SetActiveDocument(&m_quiet);
    // A main window, as when the program reads a document: the mode read
    // is announced and the live time column takes its settings.
    theApp.SetMainFrame(&m_frame);
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    theApp.SetRunState(0);
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    theSyslog.ForgetDocumentSettings();
  }
  void TearDown() override {
    CDocumentFile::SetRandomSource({});
    CDocumentFile::SetWriteFunction({});
    SetAcquisitionApp(nullptr);
    theCollectManager.Reset();
    theDataManager.RemoveAll();
    theSyslog.ForgetDocumentSettings();
    theApp.SetActiveDocument(nullptr);
    theApp.SetMainFrame(nullptr);
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    SensorTableTest::TearDown();
  }

  Bytes Store(CDocumentFile& doc, CStandInPages& pages) {
    Bytes bytes;
    TDocFileResult r = doc.StoreToBytes(pages, &bytes);
    EXPECT_TRUE(r.bOk) << r.GetMessage();
    return bytes;
  }
  Bytes Store() { return Store(m_doc, m_pages); }

  TDocFileResult Load(const Bytes& bytes, CDocumentFile& doc, CStandInPages& pages) {
    return doc.LoadFromBytes(bytes.data(), bytes.size(), pages);
  }

  // A document with something in every part: two history groups, sensor,
  // formula and text columns, settings of every mode, texts, a password and
  // three pages of which the last is current.
  void FillDocument() {
    CDataGroup* live = theDataManager.GetLiveGroup();
    for (int i = 0; i < 3; ++i) {
      live->GetItem(0)->SetValue(i, i * 0.5);
      live->GetItem(1)->SetValue(i, i * i + 0.25);
    }
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
    ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
    ASSERT_EQ(theCollectManager.AddSensor(4), 0);
    ASSERT_EQ(theCollectManager.AddSensor(6), 1);

    TTriggerModeSetting trigger;
    trigger.nRateRow = 2;
    trigger.nKind = 1;
    trigger.dThreshold = 1.5;
    theCollectManager.ApplyTriggerMode(&trigger, nullptr);
    TManualColumns manual;
    manual.nCount = 1;
    manual.columns[0].strTitle = "长度";
    manual.columns[0].strSymbol = "L";
    manual.columns[0].strUnit = "cm";
    theCollectManager.ApplyRecMode(&manual, nullptr, FALSE);
    TGDMModeSetting gdm;
    gdm.nRateRow = 10;
    gdm.bAverage = TRUE;
    gdm.nSubMode = 2;
    theCollectManager.ApplyGDMMode(&gdm, nullptr);
    TSpecModeSetting spec;
    spec.nValue1 = 250;
    spec.nValue2 = 7;
    theCollectManager.ApplySpecMode(&spec, nullptr);
    TTimerModeSetting timer;
    timer.nRateRow = 3;
    timer.bAverage = TRUE;
    theCollectManager.ApplyTimerMode(&timer, nullptr, TRUE, FALSE);

    live = theDataManager.GetLiveGroup();
    TColumnDesc formula;
    formula.nType = 2;
    formula.strSymbol = "G";
    formula.strDescription = "两倍";
    formula.strExpression = "\"F\"*2";
    ASSERT_NE(theApp.CreateColumn(formula), nullptr);
    TColumnDesc text;
    text.nType = 1;
    text.strSymbol = "n";
    text.strDescription = "备注";
    CDataItem* note = theApp.CreateColumn(text);
    ASSERT_NE(note, nullptr);
    note->GetDataType()->SetTextAt(note, 1, "第二行");
    CDataItem* force = live->FindItemBySymbol("F");
    ASSERT_NE(force, nullptr);
    for (int i = 0; i < 4; ++i) force->SetValue(i, 0.1 * i);

    ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_NAME, "自由落体"));
    ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_EXPERIMENTER, "王老师"));
    ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_CLASS, "二中 高一(3)班"));
    m_doc.SetEquipment("铁架台、打点计时器");
    ASSERT_TRUE(m_doc.SetPassword("实验密码"));
    m_pages.Page(0).m_strName = "第一页";
    m_pages.AddPage("第二页").m_nMarker = 2;
    m_pages.AddPage("第三页").m_nMarker = 3;
    m_pages.m_nCurrent = 2;
  }

  // An untitled empty experiment, version 4.1.0.2.
  void ExpectNewExperiment(const CDocumentFile& doc, const CStandInPages& pages) {
    EXPECT_EQ(doc.GetFileVersion(), CDocumentFile::kCurrentVersion);
    EXPECT_EQ(theApp.GetDocVersion(), CDocumentFile::kCurrentVersion);
    ASSERT_EQ(theDataManager.GetGroupCount(), 1);
    EXPECT_EQ(theDataManager.GetLiveGroup()->GetItemCount(), 2);
    EXPECT_EQ(theCollectManager.GetSensorCount(), 0);
    EXPECT_EQ(pages.m_pages.size(), 1u);
    EXPECT_FALSE(theSyslog.HasDocumentSettings());
  }

  CQuietDocument m_quiet;
  standin::CMainFrame m_frame;
  CDocumentFile m_doc;
  CStandInPages m_pages;
  TempDir m_dir;
};

// ------------------------------------------------------------ the block

TEST_F(DocumentFileTest, SensorTypesAndEquipmentLengthInTheBlock) {
  ASSERT_EQ(theCollectManager.AddSensor(5), 0);
  ASSERT_EQ(theCollectManager.AddSensor(12), 1);
  m_doc.SetEquipment("abc");
  const Bytes bytes = Store();
  ASSERT_GT(bytes.size(), 8u + 304 + 4);
  const BYTE* block = bytes.data() + 8;
  EXPECT_EQ(block[256], 5);
  EXPECT_EQ(block[257], 12);
  for (int i = 258; i < 264; ++i) EXPECT_EQ(block[i], 0) << i;
  EXPECT_EQ(Bytes(block + 300, block + 304), (Bytes{4, 0, 0, 0}));
  EXPECT_EQ(Bytes(block + 304, block + 308), (Bytes{'a', 'b', 'c', 0}));
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'K', 'A', 'V', 'O', 4, 1, 0, 2}));
}

TEST_F(DocumentFileTest, BlockTextsAreCodePageBytesCutAtTheField) {
  ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_EXPERIMENTER, "王老师"));
  EXPECT_EQ(Bytes(m_doc.GetBlock().begin() + 128, m_doc.GetBlock().begin() + 135),
            (Bytes{0xCD, 0xF5, 0xC0, 0xCF, 0xCA, 0xA6, 0}));
  EXPECT_EQ(m_doc.GetBlockText(CDocumentFile::BLOCK_EXPERIMENTER), "王老师");
  // 64 two-byte characters do not fit 63 bytes: 31 are kept whole.
  std::string longName;
  for (int i = 0; i < 64; ++i) longName += "汉";
  ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_CLASS, longName));
  EXPECT_EQ(m_doc.GetBlockText(CDocumentFile::BLOCK_CLASS).size(), 31u * 3);
  EXPECT_FALSE(m_doc.SetBlockText(CDocumentFile::BLOCK_NAME, "5 µs"));
  // A field without a zero (a foreign file) ends at its own end.
  CDocumentFile::Block block{};
  std::fill(block.begin(), block.begin() + 128, 'n');
  std::fill(block.begin() + 128, block.begin() + 192, 'e');
  m_doc.SetBlock(block);
  EXPECT_EQ(m_doc.GetBlockText(CDocumentFile::BLOCK_NAME), std::string(128, 'n'));
}

// ------------------------------------------------------------ the lock

TEST_F(DocumentFileTest, DigestFormMatchesAnIndependentPbkdf2) {
  CDocumentFile::SetRandomSource(CountingRandom);
  struct Case {
    const char* password;
    const char* python;  // hashlib.pbkdf2_hmac("sha256", gbk bytes, 00..0f, 10000, 16)
  } cases[] = {
      {"abc", "e88c632c845363730025eef46abd094f"},
      {"实验密码", "3985965bd1c47738114a674818c96bfe"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_doc.SetPassword(c.password));
    const auto& b = m_doc.GetBlock();
    EXPECT_EQ(b[264], 1);
    EXPECT_EQ((Bytes{b[265], b[266], b[267]}), (Bytes{0, 0, 0}));
    EXPECT_EQ(Bytes(b.begin() + 268, b.begin() + 284), Bytes(kSalt, kSalt + 16));
    const Bytes digest(b.begin() + 284, b.begin() + 300);
    EXPECT_EQ(digest, Pbkdf2Sha256(Utf8ToCp936(c.password), kSalt, 16, 10000)) << c.password;
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, c.python) << c.password;
    EXPECT_TRUE(m_doc.MatchPassword(c.password));
    EXPECT_FALSE(m_doc.MatchPassword(""));
    EXPECT_FALSE(m_doc.MatchPassword(std::string(c.password) + "x"));
  }
  // The code page's bytes, not UTF-8: the UTF-8 bytes of the same text,
  // read as if they were the password, do not match.
  EXPECT_FALSE(m_doc.MatchPassword(Cp936ToUtf8("\xe5\xae\x9e")));
}

TEST_F(DocumentFileTest, ANewSaltAtEveryPasswordAndEmptyClears) {
  ASSERT_TRUE(m_doc.SetPassword("abc"));
  const CDocumentFile::Block first = m_doc.GetBlock();
  ASSERT_TRUE(m_doc.SetPassword("abc"));
  EXPECT_NE(Bytes(first.begin() + 268, first.begin() + 284),
            Bytes(m_doc.GetBlock().begin() + 268, m_doc.GetBlock().begin() + 284));
  EXPECT_TRUE(m_doc.HasPassword());
  ASSERT_TRUE(m_doc.SetPassword(""));
  EXPECT_FALSE(m_doc.HasPassword());
  EXPECT_EQ(Bytes(m_doc.GetBlock().begin() + 264, m_doc.GetBlock().begin() + 300), Bytes(36, 0));
  EXPECT_FALSE(m_doc.MatchPassword(""));
  EXPECT_FALSE(m_doc.MatchPassword("abc"));
}

TEST_F(DocumentFileTest, SetPasswordRefusesWhatTheCodePageCannotHoldOrARandomFailure) {
  ASSERT_TRUE(m_doc.SetPassword("abc"));
  const CDocumentFile::Block before = m_doc.GetBlock();
  UINT error = 0;
  EXPECT_FALSE(m_doc.SetPassword("5µs", &error));
  EXPECT_EQ(error, IDS_PASSWORD_NOT_REPRESENTABLE);
  EXPECT_FALSE(LoadStr(error).empty());
  CDocumentFile::SetRandomSource([](BYTE*, std::size_t) { return false; });
  EXPECT_FALSE(m_doc.SetPassword("new", &error));
  EXPECT_EQ(error, IDS_PASSWORD_NO_RANDOM);
  EXPECT_EQ(m_doc.GetBlock(), before);
  EXPECT_TRUE(m_doc.MatchPassword("abc"));
}

// A file of an earlier version with the plain form "abc" in its field.
Bytes WithPlainPassword(Bytes bytes, const std::string& plain) {
  std::fill(bytes.begin() + 8 + 264, bytes.begin() + 8 + 300, 0);
  std::copy(plain.begin(), plain.end(), bytes.begin() + 8 + 264);
  return bytes;
}

TEST_F(DocumentFileTest, PlainPasswordOpensLockedUnlocksAndIsSavedAsDigest) {
  const Bytes plainFile = WithPlainPassword(Store(), "abc");
  CDocumentFile doc;
  ASSERT_TRUE(Load(plainFile, doc, m_pages).bOk);
  EXPECT_FALSE(doc.IsUnlocked());
  EXPECT_TRUE(doc.HasPassword());
  EXPECT_TRUE(doc.MatchPassword("abc"));
  EXPECT_FALSE(doc.MatchPassword("ab"));
  EXPECT_FALSE(doc.MatchPassword("abcd"));
  EXPECT_FALSE(doc.MatchPassword(""));

  const Bytes saved = Store(doc, m_pages);
  EXPECT_EQ(saved[8 + 264], 1) << "written in digest form";
  CDocumentFile again;
  ASSERT_TRUE(Load(saved, again, m_pages).bOk);
  EXPECT_FALSE(again.IsUnlocked());
  EXPECT_TRUE(again.MatchPassword("abc"));
  EXPECT_FALSE(again.MatchPassword("abd"));

  // A plain field filling all 36 bytes is compared within the field.
  CDocumentFile full;
  ASSERT_TRUE(Load(WithPlainPassword(Store(), std::string(36, 'p')), full, m_pages).bOk);
  EXPECT_TRUE(full.MatchPassword(std::string(36, 'p')));
  EXPECT_FALSE(full.MatchPassword(std::string(37, 'p')));
  // A Chinese plain password is its code page bytes.
  CDocumentFile chinese;
  ASSERT_TRUE(Load(WithPlainPassword(Store(), Utf8ToCp936("密码")), chinese, m_pages).bOk);
  EXPECT_TRUE(chinese.MatchPassword("密码"));
}

TEST_F(DocumentFileTest, NoPasswordOpensUnlocked) {
  m_doc.SetUnlocked(FALSE);
  CDocumentFile doc;
  doc.SetUnlocked(FALSE);
  ASSERT_TRUE(Load(Store(), doc, m_pages).bOk);
  EXPECT_TRUE(doc.IsUnlocked());
  EXPECT_FALSE(doc.HasPassword());
}

TEST_F(DocumentFileTest, ARandomFailureFailsTheSaveOfAPlainPassword) {
  const Bytes plainFile = WithPlainPassword(Store(), "abc");
  CDocumentFile doc;
  ASSERT_TRUE(Load(plainFile, doc, m_pages).bOk);
  CDocumentFile::SetRandomSource([](BYTE*, std::size_t) { return false; });
  Bytes bytes;
  TDocFileResult r = doc.StoreToBytes(m_pages, &bytes);
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.nStringId, IDS_FAILED_TO_SAVE_DOC);
  EXPECT_NE(r.strReason.find("random"), std::string::npos) << r.strReason;

  const std::string path = m_dir / "plain.kavo";
  WriteFileBytes(path, ToString(plainFile));
  EXPECT_FALSE(doc.SaveFile(path, m_pages).bOk);
  EXPECT_EQ(ReadFileBytes(path), ToString(plainFile));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

// ------------------------------------------------------------ order and round trips

TEST_F(DocumentFileTest, FullDocumentRoundTripsByteForByte) {
  FillDocument();
  const Bytes first = Store();

  // Open it as another document would: the state of the first is emptied.
  CDocumentFile doc;
  CStandInPages pages;
  TDocFileResult r = Load(first, doc, pages);
  ASSERT_TRUE(r.bOk) << r.GetMessage();
  // The live group, the two history groups and the data kept when the
  // first sensor came.
  EXPECT_EQ(theDataManager.GetGroupCount(), 4);
  EXPECT_EQ(theCollectManager.GetSensorCount(), 2);
  ASSERT_EQ(pages.m_pages.size(), 3u);
  EXPECT_EQ(pages.m_nCreated, 2);
  EXPECT_EQ(pages.m_nCurrent, 2);
  EXPECT_EQ(pages.Page(1).m_strName, "第二页");
  EXPECT_EQ(pages.Page(2).m_nMarker, 3);
  EXPECT_EQ(doc.GetEquipment(), "铁架台、打点计时器");
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "自由落体");
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_CLASS), "二中 高一(3)班");
  EXPECT_FALSE(doc.IsUnlocked());
  EXPECT_TRUE(doc.MatchPassword("实验密码"));
  TGDMModeSetting gdm;
  theCollectManager.GetGDMSetting(&gdm);
  EXPECT_EQ(gdm.nRateRow, 10);
  EXPECT_EQ(gdm.nSubMode, 2);
  CDataItem* g = theDataManager.GetLiveGroup()->FindItemBySymbol("G");
  ASSERT_NE(g, nullptr);
  EXPECT_DOUBLE_EQ(g->GetValue(3), 0.6);
  EXPECT_TRUE(SameBytes(Store(doc, pages), first));
}

// Without a main window the controller announces no mode while the file is
// read; the live time column still takes the decimals and span of the mode
// read, not those of the controller before, so the file reads back the same.
TEST_F(DocumentFileTest, WithoutAMainWindowTheTimeColumnTakesTheModeRead) {
  // What the time column gets from an emptied controller.
  const int emptied = [] {
    theCollectManager.Reset();
    return theCollectManager.GetTimeDecimals();
  }();
  theCollectManager.Initialize();
  // The first sensor gives the live group its time column.
  ASSERT_EQ(theCollectManager.AddSensor(4), 0);
  CDataItem* time = theDataManager.GetLiveGroup()->GetTimeItem();
  ASSERT_NE(time, nullptr);
  int row = 0;
  while (row < kSampleRateRows && GetRateTimeDecimals(GetRateRow(row).dRate) == emptied) ++row;
  ASSERT_LT(row, kSampleRateRows);
  TTimerModeSetting timer;
  timer.nRateRow = row;
  timer.bTimeLimited = TRUE;
  timer.nTimeRow = 3;
  theCollectManager.ApplyTimerMode(&timer, nullptr, TRUE, FALSE);
  time = theDataManager.GetLiveGroup()->GetTimeItem();
  const int decimals = time->GetDecimals();
  ASSERT_NE(decimals, emptied);
  time->SetValue(0, 0.0);
  time->SetValue(1, 0.001);
  const Bytes first = Store();

  theApp.SetMainFrame(nullptr);
  CDocumentFile doc;
  CStandInPages pages;
  ASSERT_TRUE(Load(first, doc, pages).bOk);
  CDataItem* read = theDataManager.GetLiveGroup()->GetTimeItem();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetDecimals(), decimals);
  EXPECT_DOUBLE_EQ(read->GetMax(), GetTimeOfRow(3));
  EXPECT_TRUE(SameBytes(Store(doc, pages), first));
}

TEST_F(DocumentFileTest, TheVersionReachesTheArchiveAndTheApplicationBeforeTheParts) {
  // A page records the version its archive and the application carry.
  class CVersionPage : public IPageSerializer {
   public:
    void SerializePage(CArchive& ar) override {
      archiveVersion = ar.GetFileVersion();
      appVersion = theApp.GetDocVersion();
      if (ar.IsStoring()) ar << std::int32_t{0} << std::string();
      else { std::int32_t m; std::string s; ar >> m >> s; }
    }
    DWORD archiveVersion = 0, appVersion = 0;
  };
  class CVersionPages : public CStandInPages {
   public:
    IPageSerializer* GetPage(int) override { return &page; }
    CVersionPage page;
  } pages;
  Bytes bytes = Store();
  PutInt(bytes, 4, 0x01000104);
  CDocumentFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(bytes.data(), bytes.size(), pages).bOk);
  EXPECT_EQ(pages.page.archiveVersion, 0x01000104u);
  EXPECT_EQ(pages.page.appVersion, 0x01000104u);
  EXPECT_EQ(doc.GetFileVersion(), 0x01000104u);
  // Written again as the current version.
  const Bytes again = Store(doc, pages);
  EXPECT_EQ(Bytes(again.begin() + 4, again.begin() + 8), (Bytes{4, 1, 0, 2}));
}

// The acquisition part as a version's writer laid it out, without sensors.
void WriteAcquisitionPart(CArchive& ar, DWORD version) {
  ar << std::int32_t{0};                                          // mode: timer
  for (std::int32_t v : {5, 4, 0, 1, 0}) ar << v;                 // timer settings
  for (std::int32_t v : {5, 4, 0, 0, 0, 0}) ar << v;              // trigger settings
  ar << 0.0;                                                      // trigger threshold
  ar << std::int32_t{0};                                          // manual columns
  for (int i = 0; i < 6; ++i) ar << std::string();
  if (version != 3) {
    for (std::int32_t v : {5, 0, -1, 0}) ar << v;                 // photogate settings
    ar << std::int32_t{0};                                        // time difference
  }
  if (CArchive::IsVersionAtLeast(version, 0x104)) ar << std::int32_t{0} << std::int32_t{0};
  ar << std::int32_t{0};                                          // sensors
  ar << std::string();                                            // reserved
  if (CArchive::IsVersionAtLeast(version, 0x104)) ar << std::int32_t{0};  // links
  if (CArchive::IsVersionAtLeast(version, 0x1000104)) ar << std::int32_t{0};  // timing mode
}

// A document of an older version with an empty live group, an empty
// acquisition part and two pages, "一" and "二", the second current.
Bytes OlderDocument(DWORD version) {
  CArchive ar;
  ar.SetFileVersion(version);
  ar.Write("KAVO", 4);
  ar << static_cast<std::uint32_t>(version);
  Bytes block(304, 0);
  const std::string name = Utf8ToCp936("旧实验");
  std::copy(name.begin(), name.end(), block.begin());
  PutInt(block, 300, 3);
  ar.Write(block.data(), block.size());
  ar.Write("ab\0", 3);
  ar.WriteStringBytes("C:\\zub.log");
  ar << std::int32_t{3} << std::int64_t{0};
  // A live group without columns (the column's own gate is the data
  // model's test).
  theDataManager.RemoveAll();
  theDataManager.CreateLiveGroup();
  theDataManager.GetLiveGroup()->RemoveAll(FALSE);
  theDataManager.Serialize(ar);
  WriteAcquisitionPart(ar, version);
  ar << std::int32_t{2};
  ar << std::int32_t{7} << std::string("一");
  ar << std::int32_t{8} << std::string("二");
  ar << std::int32_t{1} << std::string();
  return ar.GetBuffer();
}

TEST_F(DocumentFileTest, OlderVersionsBuiltByTheTestOpen) {
  for (DWORD version : {0x3u, 0x104u, 0x1000104u}) {
    SCOPED_TRACE(version);
    const Bytes bytes = OlderDocument(version);
    CDocumentFile doc;
    CStandInPages pages;
    TDocFileResult r = Load(bytes, doc, pages);
    ASSERT_TRUE(r.bOk) << r.GetMessage();
    EXPECT_EQ(doc.GetFileVersion(), version);
    EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "旧实验");
    EXPECT_EQ(doc.GetEquipment(), "ab");
    EXPECT_EQ(pages.m_pages.size(), 2u);
    EXPECT_EQ(pages.m_nCurrent, 1);
    EXPECT_EQ(pages.Page(1).m_strName, "二");
    EXPECT_EQ(theSyslog.GetDocumentPathBytes(), "C:\\zub.log");
  }
}

// The photogate's "t2" and "t12" columns go with their experiment. After a
// new experiment, or an older document opened (which names no columns for
// the controller), nothing of the controller names them: the experiment
// saves and reads back, its photogate settings are those of a program
// without photogates (gates timed, no time difference, so every gate on its
// own is allowed), and a photogate added in grating timing makes its own
// two columns in this experiment.
TEST_F(DocumentFileTest, AnotherExperimentKeepsNoLinkToTheOldPhotogateColumns) {
  const Bytes older = OlderDocument(0x2);
  for (const char* next : {"new", "older document opened"}) {
    SCOPED_TRACE(next);
    ASSERT_EQ(theCollectManager.AddSensor(SENSOR_PHOTOGATE), 0);
    theCollectManager.SetGDMTimingMode(GDM_TIMING_GRATING);
    ASSERT_NE(theCollectManager.GetLink(CCollectManager::LINK_TIMER2), nullptr);
    ASSERT_NE(theCollectManager.GetLink(CCollectManager::LINK_TIME_DIFF), nullptr);
    ASSERT_TRUE(theCollectManager.GetTimeDiff());

    if (std::string(next) == "new") {
      CDocumentFile::EmptyContents(m_pages);
      CDocumentFile::NewContents();
    } else {
      CDocumentFile doc;
      ASSERT_TRUE(Load(older, doc, m_pages).bOk);
    }
    EXPECT_EQ(theCollectManager.GetLink(CCollectManager::LINK_TIMER2), nullptr);
    EXPECT_EQ(theCollectManager.GetLink(CCollectManager::LINK_TIME_DIFF), nullptr);
    EXPECT_FALSE(theCollectManager.GetTimeDiff());
    EXPECT_EQ(theCollectManager.GetGDMTimingMode(), GDM_TIMING_GATE);
    TGDMModeSetting own;
    own.nSensor = -1;
    std::string message;
    EXPECT_TRUE(theCollectManager.CheckGDMSetting(&own, &message)) << message;

    const Bytes saved = Store();
    CDocumentFile reopened;
    ASSERT_TRUE(Load(saved, reopened, m_pages).bOk);
    EXPECT_EQ(theCollectManager.GetLink(CCollectManager::LINK_TIMER2), nullptr);
    EXPECT_EQ(theCollectManager.GetLink(CCollectManager::LINK_TIME_DIFF), nullptr);

    ASSERT_EQ(theCollectManager.AddSensor(SENSOR_PHOTOGATE), 0);
    theCollectManager.SetGDMTimingMode(GDM_TIMING_GRATING);
    for (int link : {CCollectManager::LINK_TIMER2, CCollectManager::LINK_TIME_DIFF}) {
      CDataItem* column = theCollectManager.GetLink(link);
      ASSERT_NE(column, nullptr);
      EXPECT_GE(theDataManager.GetLiveGroup()->GetItemIndex(column), 0);
      EXPECT_EQ(column->GetSymbol(), link == CCollectManager::LINK_TIMER2 ? "t2" : "t12");
    }
    CDocumentFile::EmptyContents(m_pages);
    CDocumentFile::NewContents();
  }
}

TEST_F(DocumentFileTest, AFreshDocumentWritesTheWindowsLogDefaults) {
  const Bytes bytes = Store();
  const std::string text = ToString(bytes);
  const std::string record = std::string("\x12") + "C:\\WINDOWS\\zub.log" +
                             std::string("\x07\0\0\0\x40\x42\x0f\0\0\0\0\0", 12);
  EXPECT_EQ(text.substr(8 + 304 + 1, record.size()), record);
}

// ------------------------------------------------------------ golden bytes

// A hex file: pairs of hex digits, "#" to the end of the line a comment.
Bytes ReadHexFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  Bytes out;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) out.push_back(static_cast<BYTE>(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// The page part of an empty page: reserved word 1, not locked, no name, no
// windows and no splitters.
class CEmptyPage : public IPageSerializer {
 public:
  void SerializePage(CArchive& ar) override {
    std::int32_t reserved = 1, locked = 0, counts[4] = {0, 0, 0, 0};
    std::string name;
    if (ar.IsStoring()) {
      ar << reserved << locked << name;
      for (std::int32_t c : counts) ar << c;
    } else {
      ar >> reserved >> locked >> name;
      for (std::int32_t& c : counts) ar >> c;
    }
  }
};

class CEmptyPages : public CStandInPages {
 public:
  IPageSerializer* GetPage(int) override { return &page; }
  std::size_t GetMinPageBytes() override { return IDocumentPages::kMinPageBytes; }
  CEmptyPage page;
};

TEST_F(DocumentFileTest, NewDocumentMatchesTheHandWrittenGoldenFile) {
  // The controller's records as a new program has them (earlier tests of
  // this program may have changed the ones a reset keeps).
  TGDMModeSetting gdm;
  theCollectManager.ApplyGDMMode(&gdm, nullptr);
  TSpecModeSetting spec;
  spec.nValue1 = spec.nValue2 = 0;
  theCollectManager.ApplySpecMode(&spec, nullptr);

  CEmptyPages pages;
  CDocumentFile::EmptyContents(pages);
  CDocumentFile::NewContents();
  CDataGroup* live = theDataManager.GetLiveGroup();
  live->m_tCreated = 0x60000000;
  for (int c = 0; c < 2; ++c) {
    BYTE id[16];
    for (int i = 0; i < 16; ++i) id[i] = static_cast<BYTE>(16 * c + i);
    live->GetItem(c)->GetID()->SetGuid(GUID::FromBytes(id));
  }
  CDocumentFile doc;
  const Bytes golden = ReadHexFile(std::string(VANTREL_SOURCE_DIR) +
                                   "/tests/app/golden/new_document.kavo.hex");
  // Header, block, equipment, log, data, acquisition, pages.
  ASSERT_EQ(golden.size(), 8u + 304 + 1 + 31 + 236 + 107 + 34);
  EXPECT_TRUE(SameBytes(Store(doc, pages), golden));

  // It opens as what it is and saves to the same bytes.
  CDocumentFile opened;
  ASSERT_TRUE(Load(golden, opened, pages).bOk);
  EXPECT_TRUE(opened.IsUnlocked());
  EXPECT_EQ(theDataManager.GetLiveGroup()->GetItem(1)->GetSymbol(), "Y");
  EXPECT_TRUE(SameBytes(Store(opened, pages), golden));
}

// ------------------------------------------------------------ damaged files

// What a failed open must give back: the experiment's bytes, its block as
// it stands (before a save would rewrite it), and what the file does not
// hold.
struct TOpenExperiment {
  Bytes bytes;
  CDocumentFile::Block block;
  std::string equipment;
  DWORD version;
  BOOL unlocked, logSettings, autoIdentify;
  std::vector<std::string> pageNames;
  int current;
};

TEST_F(DocumentFileTest, DamagedFilesGiveTheirStringAndKeepTheExperimentThatWasOpen) {
  FillDocument();
  const Bytes good = Store();
  // Three pages of a marker and a six-byte name, the index, the trailing text.
  const std::size_t pagesAt = good.size() - (4 + 3 * 11 + 4 + 1);

  auto withInt = [&](std::size_t offset, std::int32_t v) {
    Bytes b = good;
    PutInt(b, offset, v);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    UINT expected;
  };
  std::vector<Case> cases = {
      {"empty", {}, IDS_BAD_KAVO_FORMAT},
      {"three bytes", Bytes(good.begin(), good.begin() + 3), IDS_BAD_KAVO_FORMAT},
      {"wrong magic", [&] { Bytes b = good; b[3] = 'A'; return b; }(), IDS_BAD_KAVO_FORMAT},
      {"a text file", ToBytes("这不是实验文件\n"), IDS_BAD_KAVO_FORMAT},
      {"magic only", Bytes(good.begin(), good.begin() + 4), IDS_UNEXPECTED_FILE_FORMAT},
      {"huge equipment length", withInt(8 + 300, 0x7FFFFFFF), IDS_UNEXPECTED_FILE_FORMAT},
      {"huge log path", [&] {
         Bytes b(good.begin(), good.begin() + 8 + 304);  // no equipment text
         PutInt(b, 8 + 300, 0);
         for (BYTE x : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) b.push_back(x);
         return b;
       }(), IDS_UNEXPECTED_FILE_FORMAT},
      {"page count 1000000", withInt(pagesAt, 1000000), IDS_UNEXPECTED_FILE_FORMAT},
  };
  // Cuts through every part: header, block, equipment, log, data,
  // acquisition, pages, index, trailing text.
  for (std::size_t cut : {6ul, 8ul, 100ul, 311ul, 8ul + 304 + 5, 8ul + 304 + 27 + 10, good.size() / 2,
                          pagesAt - 3, pagesAt + 2, pagesAt + 10, good.size() - 3, good.size() - 1})
    cases.push_back({"cut", Bytes(good.begin(), good.begin() + cut), IDS_UNEXPECTED_FILE_FORMAT});

  // The experiments open before: a new one, found sensors switched on; one
  // read from an older file and unlocked by its password; one whose plain
  // password of an older file is still plain, with a random source that
  // fails (keeping the experiment must not need it).
  auto newExperiment = [&] {
    theCollectManager.Reset();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    theSyslog.ForgetDocumentSettings();
    theApp.SetDocVersion(CZubApp::kCurrentDocVersion);
    m_doc = CDocumentFile();
    m_pages = CStandInPages();
  };
  auto olderFile = [&] {
    newExperiment();
    FillDocument();
    theCollectManager.RemoveAllSensors();  // version 4.1.0.1 has no sensor record of today
    Bytes older = Store();
    PutInt(older, 4, 0x01000104);
    newExperiment();
    ASSERT_TRUE(Load(older, m_doc, m_pages).bOk);
    ASSERT_FALSE(m_doc.IsUnlocked());
    m_doc.SetUnlocked(TRUE);
    m_pages.Page(1).m_strName = "改过的页";
    m_pages.m_nCurrent = 1;
  };
  struct Before {
    const char* name;
    std::function<void()> make;
    bool failingRandom;
  };
  const Before befores[] = {
      {"a new experiment", [&] {
         newExperiment();
         theCollectManager.m_bAutoIdentify = TRUE;
         ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_NAME, "之前"));
         m_doc.SetEquipment("之前的器材");
         m_pages.AddPage("第二页");
         m_pages.m_nCurrent = 1;
       }, false},
      {"an older file", olderFile, false},
      {"a plain password", [&] {
         olderFile();
         CDocumentFile::Block block = m_doc.GetBlock();
         std::fill_n(block.begin() + CDocumentFile::kLockOffset, CDocumentFile::kLockSize, BYTE{0});
         for (std::size_t i = 0; i < 3; ++i) block[CDocumentFile::kLockOffset + i] = static_cast<BYTE>("abc"[i]);
         m_doc.SetBlock(block);
         m_doc.SetUnlocked(FALSE);
       }, true},
  };

  auto state = [&] {
    TOpenExperiment e;
    e.block = m_doc.GetBlock();
    e.equipment = m_doc.GetEquipment();
    e.version = m_doc.GetFileVersion();
    e.unlocked = m_doc.IsUnlocked();
    e.logSettings = theSyslog.HasDocumentSettings();
    e.autoIdentify = theCollectManager.GetAutoIdentify();
    for (const auto& page : m_pages.m_pages) e.pageNames.push_back(page->m_strName);
    e.current = m_pages.m_nCurrent;
    // Through a copy: a save rewrites a plain password in the block.
    CDocumentFile::SetRandomSource(CountingRandom);
    CDocumentFile copy = m_doc;
    e.bytes = Store(copy, m_pages);
    return e;
  };

  for (const Before& before : befores) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(before.name) + ", " + c.name + " " + std::to_string(c.bytes.size()));
      before.make();
      const TOpenExperiment was = state();
      ASSERT_EQ(theApp.GetDocVersion(), was.version);
      if (before.failingRandom) CDocumentFile::SetRandomSource([](BYTE*, std::size_t) { return false; });
      TDocFileResult r = Load(c.bytes, m_doc, m_pages);
      EXPECT_FALSE(r.bOk);
      EXPECT_EQ(r.nStringId, c.expected) << r.GetMessage();
      EXPECT_FALSE(r.GetMessage().empty());
      EXPECT_FALSE(r.bEmptied);

      EXPECT_EQ(m_doc.GetBlock(), was.block) << "not the damaged file's block, nor rewritten";
      EXPECT_EQ(m_doc.GetEquipment(), was.equipment);
      EXPECT_EQ(m_doc.IsUnlocked(), was.unlocked) << "not locked with the damaged file's password";
      EXPECT_EQ(m_doc.GetFileVersion(), was.version);
      EXPECT_EQ(theApp.GetDocVersion(), was.version);
      EXPECT_EQ(theSyslog.HasDocumentSettings(), was.logSettings);
      EXPECT_EQ(theCollectManager.GetAutoIdentify(), was.autoIdentify);
      std::vector<std::string> names;
      for (const auto& page : m_pages.m_pages) names.push_back(page->m_strName);
      EXPECT_EQ(names, was.pageNames);
      EXPECT_EQ(m_pages.m_nCurrent, was.current);
      CDocumentFile::SetRandomSource(CountingRandom);
      CDocumentFile copy = m_doc;
      EXPECT_TRUE(SameBytes(Store(copy, m_pages), was.bytes)) << "data, settings and pages as they were";
      CDocumentFile::SetRandomSource({});
    }
  }
}

// The experiment kept before an open no longer reads back (a page that
// fails): the open still fails with the file's own message and leaves a
// new experiment, telling the document so.
TEST_F(DocumentFileTest, AnExperimentThatCannotBePutBackLeavesANewOne) {
  class CPagesThatFailToReadAgain : public CStandInPages {
   public:
    IPageSerializer* GetPage(int index) override {
      return m_bBroken ? static_cast<IPageSerializer*>(&m_broken) : CStandInPages::GetPage(index);
    }
    class CBrokenPage : public IPageSerializer {
     public:
      void SerializePage(CArchive& ar) override {
        if (ar.IsLoading()) AfxThrowArchiveException(CArchiveException::generic, "broken page");
        ar << std::int32_t{0} << std::string();
      }
    } m_broken;
    bool m_bBroken = true;
  } pages;
  FillDocument();
  const Bytes good = Store();
  ASSERT_TRUE(m_doc.SetBlockText(CDocumentFile::BLOCK_NAME, "之前"));
  const CDocumentFile::Block before = m_doc.GetBlock();
  // Cut inside the data part: the file's pages are never reached.
  TDocFileResult r = Load(Bytes(good.begin(), good.begin() + 8 + 304 + 40), m_doc, pages);
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.nStringId, IDS_UNEXPECTED_FILE_FORMAT);
  EXPECT_TRUE(r.bEmptied);
  EXPECT_EQ(m_doc.GetBlock(), before) << "the new experiment keeps the block, as emptying does";
  ExpectNewExperiment(m_doc, pages);
}

TEST_F(DocumentFileTest, CurrentPageOutsideTheListOpensOnTheFirst) {
  FillDocument();
  Bytes bytes = Store();
  PutInt(bytes, bytes.size() - 5, 7);
  CDocumentFile doc;
  CStandInPages pages;
  ASSERT_TRUE(Load(bytes, doc, pages).bOk);
  EXPECT_EQ(pages.m_pages.size(), 3u);
  EXPECT_EQ(pages.m_nCurrent, 0);
  PutInt(bytes, bytes.size() - 5, -1);
  ASSERT_TRUE(Load(bytes, doc, pages).bOk);
  EXPECT_EQ(pages.m_nCurrent, 0);
}

// ------------------------------------------------------------ files

TEST_F(DocumentFileTest, SaveAndOpenThroughAFile) {
  FillDocument();
  const std::string path = m_dir / "实验.kavo";
  ASSERT_TRUE(m_doc.SaveFile(path, m_pages).bOk);
  const Bytes saved = ToBytes(ReadFileBytes(path));
  CDocumentFile doc;
  CStandInPages pages;
  TDocFileResult r = doc.OpenFile(path, pages);
  ASSERT_TRUE(r.bOk) << r.GetMessage();
  EXPECT_EQ(pages.m_pages.size(), 3u);
  EXPECT_TRUE(SameBytes(Store(doc, pages), saved));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1)
      << "no temporary file left";
}

TEST_F(DocumentFileTest, PermissionBitsKeptAndNewFilesFollowTheUmask) {
  const std::string kept = m_dir / "kept.kavo";
  WriteFileBytes(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(m_doc.SaveFile(kept, m_pages).bOk);
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t old = ::umask(027);
  const std::string fresh = m_dir / "new.kavo";
  TDocFileResult r = m_doc.SaveFile(fresh, m_pages);
  ::umask(old);
  ASSERT_TRUE(r.bOk);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "0666 less the umask, not 0600";
}

TEST_F(DocumentFileTest, ASymbolicLinkIsSavedThroughToItsTarget) {
  std::filesystem::create_directory(m_dir / "real");
  const std::string target = m_dir / "real/doc.kavo";
  WriteFileBytes(target, "old");
  const std::string link = m_dir / "link.kavo";
  std::filesystem::create_symlink("real/doc.kavo", link);
  ASSERT_TRUE(m_doc.SaveFile(link, m_pages).bOk);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ToBytes(ReadFileBytes(target)), Store());
}

TEST_F(DocumentFileTest, FailedSavesKeepTheOldFileAndLeaveNoTemporary) {
  const std::string path = m_dir / "doc.kavo";
  const std::string old = "the good copy";
  auto filesIn = [](const std::string& dir) {
    return std::distance(std::filesystem::directory_iterator(dir), {});
  };

  // A write that fails part-way (a full disk).
  WriteFileBytes(path, old);
  int calls = 0;
  CDocumentFile::SetWriteFunction([&](int fd, const void* data, std::size_t size) -> long {
    if (++calls == 1) return static_cast<long>(::write(fd, data, std::min<std::size_t>(size, 100)));
    errno = ENOSPC;
    return -1;
  });
  TDocFileResult r = m_doc.SaveFile(path, m_pages);
  CDocumentFile::SetWriteFunction({});
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.nStringId, IDS_FAILED_TO_SAVE_DOC);
  EXPECT_EQ(r.strReason, std::strerror(ENOSPC));
  EXPECT_NE(r.GetMessage().find(LoadStr(IDS_FAILED_TO_SAVE_DOC)), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(filesIn(m_dir.path()), 1);

  // The target is a folder: the rename fails after the temporary was written.
  const std::string folderTarget = m_dir / "adir";
  std::filesystem::create_directory(folderTarget);
  r = m_doc.SaveFile(folderTarget, m_pages);
  EXPECT_FALSE(r.bOk);
  EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
  EXPECT_EQ(filesIn(m_dir.path()), 2);

  // A folder that does not exist.
  r = m_doc.SaveFile(m_dir / "missing/doc.kavo", m_pages);
  EXPECT_FALSE(r.bOk);
  EXPECT_EQ(r.strReason, std::strerror(ENOENT));

  // A read-only folder (the superuser writes there anyway: skipped then).
  const std::string locked = m_dir / "locked";
  std::filesystem::create_directory(locked);
  WriteFileBytes(locked + "/doc.kavo", old);
  ::chmod(locked.c_str(), 0555);
  if (::access(locked.c_str(), W_OK) != 0) {
    r = m_doc.SaveFile(locked + "/doc.kavo", m_pages);
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.strReason, std::strerror(EACCES));
    EXPECT_EQ(ReadFileBytes(locked + "/doc.kavo"), old);
    EXPECT_EQ(filesIn(locked), 1);
  }
  ::chmod(locked.c_str(), 0755);

  // A read-only file in a writable folder is not replaced.
  const std::string readOnly = m_dir / "readonly.kavo";
  WriteFileBytes(readOnly, old);
  ::chmod(readOnly.c_str(), 0444);
  if (::access(readOnly.c_str(), W_OK) != 0) {
    r = m_doc.SaveFile(readOnly, m_pages);
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(ReadFileBytes(readOnly), old);
  }
}

TEST_F(DocumentFileTest, OpenReadsTheHeaderFirstAndKeepsTheDocumentOnReadErrors) {
  // A large file that is no document is refused from its header.
  const std::string big = m_dir / "big.bin";
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("PK\x03\x04 not a document", f);
    ASSERT_EQ(::ftruncate(::fileno(f), 64LL << 30), 0);  // 64 GiB, sparse
    std::fclose(f);
  }
  CDocumentFile doc;
  CStandInPages pages;
  ASSERT_TRUE(doc.SetBlockText(CDocumentFile::BLOCK_NAME, "留下"));
  pages.AddPage("second");
  TDocFileResult r = doc.OpenFile(big, pages);
  EXPECT_EQ(r.nStringId, IDS_BAD_KAVO_FORMAT);
  EXPECT_EQ(pages.m_nResets, 0) << "a file that is no document empties nothing";
  EXPECT_EQ(pages.m_pages.size(), 2u);
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "留下");

  // A file that cannot be opened leaves the document as it was.
  // The message names the file.
  r = doc.OpenFile(m_dir / "none.kavo", pages);
  EXPECT_EQ(r.nStringId, IDS_FILE_OPEN_ERROR);
  EXPECT_EQ(r.strReason, m_dir / "none.kavo" + ": " + std::strerror(ENOENT));
  EXPECT_EQ(pages.m_pages.size(), 2u);
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "留下");
  r = doc.OpenFile(m_dir.path(), pages);
  EXPECT_EQ(r.nStringId, IDS_FILE_OPEN_ERROR);
  EXPECT_EQ(pages.m_pages.size(), 2u);

  // A damaged file on disk stays as it was, and so does the document.
  const std::string cut = m_dir / "cut.kavo";
  const Bytes good = Store();
  WriteFileBytes(cut, ToString(Bytes(good.begin(), good.begin() + 200)));
  r = doc.OpenFile(cut, pages);
  EXPECT_EQ(r.nStringId, IDS_UNEXPECTED_FILE_FORMAT);
  EXPECT_EQ(ReadFileBytes(cut).size(), 200u);
  EXPECT_EQ(pages.m_pages.size(), 2u);
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "留下");
}

// A FIFO named x.kavo is no document: refused at once without opening it
// (the open waited for a writer for ever), the document left as it was.
TEST_F(DocumentFileTest, AFifoIsRefusedWithoutWaiting) {
  FillDocument();
  const std::string path = m_dir / "x.kavo";
  testfifo::CFifoWriter fifo(path, ToString(Store()));
  ASSERT_TRUE(fifo.IsMade());
  CDocumentFile doc;
  ASSERT_TRUE(doc.SetBlockText(CDocumentFile::BLOCK_NAME, "留下"));
  CStandInPages pages;
  pages.AddPage("second");
  const TDocFileResult r = doc.OpenFile(path, pages);
  EXPECT_EQ(r.nStringId, IDS_FILE_OPEN_ERROR);
  EXPECT_EQ(r.strReason, path + ": not a regular file");
  EXPECT_FALSE(fifo.WasOpenedToRead());
  EXPECT_EQ(pages.m_pages.size(), 2u);
  EXPECT_EQ(doc.GetBlockText(CDocumentFile::BLOCK_NAME), "留下");
}

// A file that starts as a document is read no further than its document:
// 64 GiB of zeros after "KAVO" fail at the first part that cannot be zero,
// and a good document followed by 64 GiB is refused for what follows it
// (both were read whole into memory). A few stray bytes after the end still
// pass, as they always did.
TEST_F(DocumentFileTest, AFileIsReadNoFurtherThanItsDocument) {
  FillDocument();
  const Bytes good = Store();
  auto sparse = [&](const std::string& name, const Bytes& start, off_t size) {
    const std::string path = m_dir / name;
    WriteFileBytes(path, ToString(start));
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  };
  struct Case {
    std::string path;
    UINT expected;  // 0: opens
    const char* reason;
  };
  const Case cases[] = {
      {sparse("zeros.kavo", ToBytes("KAVO"), off_t{64} << 30), IDS_UNEXPECTED_FILE_FORMAT, "group count"},
      {sparse("followed.kavo", good, off_t{64} << 30), IDS_UNEXPECTED_FILE_FORMAT,
       "after the end of the document"},
      {sparse("padded.kavo", good, static_cast<off_t>(good.size() + CDocumentFile::kMaxBytesAfterDocument + 1)),
       IDS_UNEXPECTED_FILE_FORMAT, "65537 bytes after the end of the document"},
      {sparse("stray.kavo", good, static_cast<off_t>(good.size() + CDocumentFile::kMaxBytesAfterDocument)), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CDocumentFile doc;
    CStandInPages pages;
    const Bytes was = Store(doc, pages);
    const TDocFileResult r = doc.OpenFile(c.path, pages);
    if (c.expected == 0) {
      EXPECT_TRUE(r.bOk) << r.GetMessage();
      EXPECT_EQ(pages.m_pages.size(), 3u);
      continue;
    }
    EXPECT_EQ(r.nStringId, c.expected) << r.GetMessage();
    EXPECT_NE(r.strReason.find(c.reason), std::string::npos) << r.strReason;
    // The experiment that was open is kept.
    EXPECT_FALSE(r.bEmptied);
    EXPECT_EQ(Store(doc, pages), was);
  }
}

// The trailing text, the last item of a document, is always empty in the
// program's files and kept as read from others: up to 64 KiB loads, a
// longer one, or a length of 2^31 in a short file, is refused by its bound
// (not by the end of the file) with where its length stands.
TEST_F(DocumentFileTest, TheTrailingTextIsReadWithinItsBound) {
  FillDocument();
  Bytes head = Store();
  ASSERT_EQ(head.back(), 0);  // the empty trailing text
  head.pop_back();
  const std::size_t at = head.size();
  const std::size_t bound = 65536;
  auto withTrailing = [&](std::size_t length) {
    CArchive ar;
    ar.Write(head.data(), head.size());
    ar.WriteStringBytes(std::string(length, 'x'));
    return ar.GetBuffer();
  };
  {
    CDocumentFile doc;
    CStandInPages pages;
    const TDocFileResult r = Load(withTrailing(bound), doc, pages);
    ASSERT_TRUE(r.bOk) << r.GetMessage();
    EXPECT_EQ(doc.GetTrailingText(), std::string(bound, 'x'));
  }
  Bytes huge = head;
  for (BYTE b : {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x78, 0x78}) huge.push_back(b);
  const struct {
    Bytes bytes;
    unsigned long long length;
  } refused[] = {{withTrailing(bound + 1), bound + 1}, {huge, 1ull << 31}};
  for (const auto& c : refused) {
    CDocumentFile doc;
    CStandInPages pages;
    const TDocFileResult r = Load(c.bytes, doc, pages);
    EXPECT_EQ(r.nStringId, IDS_UNEXPECTED_FILE_FORMAT) << r.GetMessage();
    // The refusal says where the length stands, so nothing else is added.
    EXPECT_EQ(r.strReason, "value out of range: trailing text length " + std::to_string(c.length) +
                               " at offset " + std::to_string(at) + " (at most " + std::to_string(bound) + ")");
  }
}

// ------------------------------------------------------------ saves killed

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A save killed part-way (SIGKILL while it writes) keeps the old file whole.
// With an unnamed temporary file it leaves nothing; a temporary named from
// the start (a file system without unnamed files) is removed by the next
// save of the same file, which leaves only the file.
TEST_F(DocumentFileTest, AKilledSaveLeavesNothingOrTheNextSaveClearsIt) {
  FillDocument();
  for (const BOOL unnamed : {TRUE, FALSE}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
    TempDir dir;
    const std::string path = dir / "doc.kavo";
    WriteFileBytes(path, "the good copy");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      ::close(ready[0]);
      CDocumentFile::SetUnnamedTemporaries(unnamed);
      CDocumentFile::SetWriteFunction([&](int fd, const void* data, std::size_t size) -> long {
        const long n = static_cast<long>(::write(fd, data, std::min<std::size_t>(size, 100)));
        if (::write(ready[1], "w", 1) != 1) ::_exit(1);
        for (;;) ::pause();  // killed here, in the middle of the save
        return n;
      });
      m_doc.SaveFile(path, m_pages);
      ::_exit(2);
    }
    ::close(ready[1]);
    char mark = 0;
    const bool writing = ::read(ready[0], &mark, 1) == 1;
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    ::close(ready[0]);
    ASSERT_TRUE(writing);

    EXPECT_EQ(ReadFileBytes(path), "the good copy");
    const std::vector<std::string> left = NamesIn(dir.path());
    if (unnamed) {
      EXPECT_EQ(left, std::vector<std::string>{"doc.kavo"});
    } else {
      ASSERT_EQ(left.size(), 2u);
      EXPECT_EQ(left[0].rfind(".doc.kavo.", 0), 0u) << left[0];
    }

    CDocumentFile::SetUnnamedTemporaries(unnamed);
    const TDocFileResult r = m_doc.SaveFile(path, m_pages);
    CDocumentFile::SetUnnamedTemporaries(TRUE);
    ASSERT_TRUE(r.bOk) << r.GetMessage();
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"doc.kavo"});
    EXPECT_EQ(ToBytes(ReadFileBytes(path)), Store());
  }
}

// Any name the file system takes is saved: a name of 248 to 255 bytes
// failed with "File name too long", the save's temporary name being 8
// bytes longer than its target's. Named and unnamed temporaries alike, and
// a save killed with such a name is cleared by the next one.
TEST_F(DocumentFileTest, AnyNameTheFileSystemTakesIsSaved) {
  FillDocument();
  const std::string ascii248 = std::string(243, 'a') + ".kavo";
  const std::string ascii255 = std::string(250, 'b') + ".kavo";
  std::string cjk255;  // 83 three-byte characters, 249 bytes, and ".kavo"
  for (int i = 0; i < 83; ++i) cjk255 += "实";
  cjk255 = cjk255.substr(0, 249) + "x" + ".kavo";
  ASSERT_EQ(ascii248.size(), 248u);
  ASSERT_EQ(ascii255.size(), 255u);
  ASSERT_EQ(cjk255.size(), 255u);
  for (const BOOL unnamed : {TRUE, FALSE}) {
    for (const std::string& name : {ascii248, ascii255, cjk255}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + std::to_string(name.size()) + " bytes");
      TempDir dir;
      const std::string path = dir / name;
      CDocumentFile::SetUnnamedTemporaries(unnamed);
      const TDocFileResult first = m_doc.SaveFile(path, m_pages);
      const TDocFileResult again = m_doc.SaveFile(path, m_pages);  // replacing it
      CDocumentFile::SetUnnamedTemporaries(TRUE);
      ASSERT_TRUE(first.bOk) << first.GetMessage();
      ASSERT_TRUE(again.bOk) << again.GetMessage();
      EXPECT_EQ(ToBytes(ReadFileBytes(path)), Store());
      EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{name});
    }
  }
}

// What a save clears: only the temporary files of its own file's name that
// no save holds and that hold nothing but a document's start. The file of a
// save in progress elsewhere (held locked) stays until that save lets go.
TEST_F(DocumentFileTest, ASaveClearsOnlyTheLeftTemporariesOfItsFile) {
  FillDocument();
  for (const BOOL unnamed : {TRUE, FALSE}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
    TempDir dir;
    const std::string path = dir / "doc.kavo";
    WriteFileBytes(path, "old");
    struct Left {
      const char* name;
      const char* bytes;
      bool removed;
    };
    const Left files[] = {
        {".doc.kavo.Ab12Cd", "KAVO and what a save wrote", false},  // held below
        {".doc.kavo.Zx98Yu", "", true},                              // killed at once
        {".doc.kavo.Qw34Er", "KAVO\x04\x01", true},                  // killed part-way
        {".doc.kavo.zzzzzz", "someone's own notes", false},
        {".doc.kavo.backup1", "KAVO", false},
        {".other.kavo.Qw12Er", "KAVO", false},
        {"doc.kavo.Qw12Er", "KAVO", false},
    };
    for (const Left& f : files) WriteFileBytes(dir / f.name, f.bytes);
    const int held = ::open((dir / files[0].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    CDocumentFile::SetUnnamedTemporaries(unnamed);
    ASSERT_TRUE(m_doc.SaveFile(path, m_pages).bOk);
    for (const Left& f : files) EXPECT_EQ(FileExists(dir / f.name), !f.removed) << f.name;
    ::close(held);
    ASSERT_TRUE(m_doc.SaveFile(path, m_pages).bOk);
    CDocumentFile::SetUnnamedTemporaries(TRUE);
    EXPECT_FALSE(FileExists(dir / files[0].name)) << "let go: a left file now";
    EXPECT_EQ(NamesIn(dir.path()).size(), 5u);
  }
}

}  // namespace

namespace {

// A refused document says where in the file it stopped: a data group count
// of 0 refused as it is read, the count's four bytes after the start of
// the data part.
TEST_F(DocumentFileTest, ARefusalSaysWhereTheFileStopped) {
  Bytes bytes = Store();
  const std::string name = std::string("\xFF\xFF\x01\x00\x0C\x00", 6) + "CDataGroupRT";
  const Bytes live(name.begin(), name.end());
  const auto it = std::search(bytes.begin(), bytes.end(), live.begin(), live.end());
  ASSERT_NE(it, bytes.end());
  const std::size_t count = static_cast<std::size_t>(it - bytes.begin()) - 4;
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(count), 4, BYTE{0});
  CDocumentFile doc;
  CStandInPages pages;
  const TDocFileResult r = Load(bytes, doc, pages);
  EXPECT_EQ(r.nStringId, IDS_UNEXPECTED_FILE_FORMAT);
  EXPECT_EQ(r.strReason, "value out of range: data group count 0, read up to byte " +
                             std::to_string(count + 4));
}

// A page reader's own checks (a pane naming no window, a splitter naming no
// parent) refuse the file as an archive error does, saying where the
// reading stopped.
class CRefusingPage : public doctest::CStandInPage {
 public:
  void SerializePage(CArchive& ar) override {
    if (ar.IsStoring()) {
      doctest::CStandInPage::SerializePage(ar);
      return;
    }
    ar >> m_nMarker;
    m_nStoppedAt = ar.GetPosition();
    throw CInvalidArgException("pane entry names no window");
  }
  std::size_t m_nStoppedAt = 0;
};

TEST_F(DocumentFileTest, APageReadersRefusalSaysWhereTheFileStopped) {
  const Bytes bytes = Store();
  CDocumentFile doc;
  CStandInPages pages;
  auto page = std::make_unique<CRefusingPage>();
  const CRefusingPage* refusing = page.get();
  pages.m_pages[0] = std::move(page);
  const TDocFileResult r = Load(bytes, doc, pages);
  EXPECT_EQ(r.nStringId, IDS_UNEXPECTED_FILE_FORMAT);
  ASSERT_GT(refusing->m_nStoppedAt, 0u);
  EXPECT_EQ(r.strReason,
            "pane entry names no window, read up to byte " + std::to_string(refusing->m_nStoppedAt));
}

}  // namespace
