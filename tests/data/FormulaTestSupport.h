// Helpers of the formula and data-manager tests: a live group in
// theDataManager, columns made from value lists, formula columns from texts.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/DataLock.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DataManager.h"
#include "data/DataType.h"
#include "data/DataTypeExpr.h"

namespace formulatest {

// theDataManager with a fresh live group (its default columns X and Y
// removed, so each test names the columns it needs). Emptied again
// afterwards: columns must not outlive the memory pool.
class FormulaTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    datatest::DataTest::SetUp();
    theDataManager.RemoveAll();
    theDataManager.CreateLiveGroup();
    Live()->RemoveAll(FALSE);
  }
  void TearDown() override {
    theDataManager.RemoveAll();
    datatest::DataTest::TearDown();
  }

  static CDataGroup* Live() { return theDataManager.GetLiveGroup(); }

  static CDataItem* AddColumn(CDataGroup* group, const std::string& symbol,
                              const std::vector<double>& values,
                              int type = DT_NUMBER) {
    auto* item = new CDataItem(group, type);
    item->SetSymbol(symbol, FALSE);
    item->AssignValues(values);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    return item;
  }

  // A formula column; the compile result goes to *ok when asked for, and
  // the message to *error.
  static CDataItem* AddFormula(CDataGroup* group, const std::string& symbol,
                               const std::string& text,
                               std::string* error = nullptr,
                               BOOL* ok = nullptr) {
    auto* item = new CDataItem(group, DT_EXPR);
    item->SetSymbol(symbol, FALSE);
    group->AddItem(std::unique_ptr<CDataItem>(item));
    std::string message;
    BOOL compiled = item->GetDataType()->SetExpression(item, text, &message);
    if (error) *error = message;
    if (ok) *ok = compiled;
    return item;
  }

  static BOOL SetFormula(CDataItem* item, const std::string& text,
                         std::string* error = nullptr) {
    std::string message;
    BOOL ok = item->GetDataType()->SetExpression(item, text, &message);
    if (error) *error = message;
    return ok;
  }

  // Appends as an acquisition handler does: under theDataLock.
  static void Append(CDataItem* item, double value) {
    std::lock_guard<CCriticalSection> lock(theDataLock);
    item->AppendValue(value);
  }

  static std::vector<double> Values(const CDataItem* item) {
    return item->GetValues();
  }
};

using datatest::M;

}  // namespace formulatest
