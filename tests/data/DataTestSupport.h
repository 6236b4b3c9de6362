// Shared helpers of the data-model tests: a stand-in document, an observer
// that records what it hears, a bound sensor and time settings set by the
// test, and hex byte strings for golden files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "app/ZubApp.h"
#include "data/BoundSensor.h"
#include "data/DataItem.h"
#include "data/DataSubject.h"
#include "data/StyleSlots.h"
#include "data/TimeSettings.h"
#include "platform/afx/WinTypes.h"
#include "support/AppStandIns.h"

// Saved-only fields and the bare type code, as only loading a document sets
// them.
struct TDataItemTestAccess {
  static void SetTypeCode(CDataItem& item, int type) { item.m_nType = type; }
  static void SetReserved(CDataItem& item, const std::string& text) { item.m_strReserved = text; }
  static void SetExprKind(CDataItem& item, int kind) { item.m_nExprKind = kind; }
  static void SetExpression(CDataItem& item, const std::string& text) {
    item.m_strExpression = text;
  }
};

namespace datatest {

// A missing value, short, for tables of column values (`using datatest::M`).
constexpr double M = MISSING_VALUE;

class CFakeDocument : public standin::CDocument {
 public:
  void SetModifiedFlag(BOOL bModified) override {
    m_bModified = bModified;
    ++m_nMarks;
  }
  BOOL IsModified() override { return m_bModified; }
  void SetReplayGroup(CDataGroup*) override {}
  void ShowReplayRange(CDataGroup*, long, long) override {}
  void OnColumnAdded(CDataItem* item, INT_PTR hint) override { m_added.push_back(item); }

  BOOL m_bModified = FALSE;
  int m_nMarks = 0;
  std::vector<CDataItem*> m_added;
};

struct TEvent {
  int code;
  long long param1;
  int param2;
  bool operator==(const TEvent& o) const {
    return code == o.code && param1 == o.param1 && param2 == o.param2;
  }
};

inline void PrintTo(const TEvent& e, std::ostream* os) {
  *os << "{" << e.code << ", " << e.param1 << ", " << e.param2 << "}";
}

class CRecordingObserver : public CDataObserver {
 public:
  void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) override {
    m_events.push_back({code, static_cast<long long>(param1), param2});
    m_sources.push_back(source);
  }
  std::vector<TEvent> m_events;
  std::vector<CDataSubject*> m_sources;
};

// A bound sensor whose answers the test sets directly.
class CStubSensor : public IBoundSensor {
 public:
  int GetType() const override { return m_nType; }
  int GetRange() const override { return m_nRange; }
  int GetDecimals() const override { return m_nDecimals; }
  double GetRangeMin() const override { return m_dMin; }
  double GetRangeMax() const override { return m_dMax; }
  std::string GetUnit() const override { return m_strUnit; }
  std::string GetSymbol() const override { return m_strSymbol; }
  std::string GetDescription() const override { return m_strDescription; }
  std::string GetDefaultSymbol() const override { return m_strSymbol; }
  std::string GetDefaultDescription() const override { return m_strDescription; }
  std::string GetTypeName() const override { return m_strTypeName; }
  int GetChannelIndex() const override { return m_nChannel; }

  INT_PTR AsBindParam() { return reinterpret_cast<INT_PTR>(static_cast<IBoundSensor*>(this)); }

  int m_nType = 0;
  int m_nRange = 0;
  int m_nDecimals = 2;
  double m_dMin = -10.0;
  double m_dMax = 10.0;
  std::string m_strUnit = "V";
  std::string m_strSymbol = "U";
  std::string m_strDescription = "电压";
  std::string m_strTypeName = "电压传感器";
  int m_nChannel = 0xFF;
};

// Time settings the test sets directly.
class CStubTimeSettings : public ITimeSettings {
 public:
  int GetTimeDecimals() const override { return m_nDecimals; }
  double GetTimeSpan() const override { return m_dSpan; }
  int m_nDecimals = 3;
  double m_dSpan = 25.0;
};

// "01 a0 FF" -> bytes; blanks and line breaks are ignored.
inline std::vector<BYTE> Hex(const std::string& text) {
  std::vector<BYTE> out;
  int nibble = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<BYTE>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

// The application state every data test starts from: a document to mark,
// the Chinese interface, the current file version, fresh style slots.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSerialClasses();
    ResetStyleSlots();
    theApp.SetActiveDocument(&m_doc);
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    theApp.SetCurRecord(0);
  }
  void TearDown() override {
    theApp.SetActiveDocument(nullptr);
    theApp.SetLanguage(CZubApp::LANG_CHINESE);
    theApp.SetCurRecord(0);
  }

  CFakeDocument m_doc;
  // The time column's decimals and span, in place of the controller's.
  CStubTimeSettings m_timeSettings;
  CTimeSettingsScope m_timeScope{&m_timeSettings};
};

}  // namespace datatest
