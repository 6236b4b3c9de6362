// Formula and derivative columns: compiling, recomputing what a source
// changed, following appends during acquisition, truncation, removal of a
// source, copies into history groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "data/DataManager.h"
#include "data/ExprParser.h"

using namespace formulatest;
using datatest::CRecordingObserver;
using datatest::TEvent;

namespace {

class FormulaColumns : public FormulaTest {};

TEST_F(FormulaColumns, EditRecomputesOnlyTheChangedRow) {
  CDataItem* v = AddColumn(Live(), "V", {1, 2, 3, 4, 5});
  CDataItem* t = AddColumn(Live(), "t", {10, 20, 30, 40, 50});
  BOOL ok = FALSE;
  CDataItem* p = AddFormula(Live(), "P", "\"V\"*\"t\"", nullptr, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p->GetExprKind(), EXPR_FORMULA);
  EXPECT_EQ(Values(p), (std::vector<double>{10, 40, 90, 160, 250}));

  CRecordingObserver watcher;
  p->AddObserver(&watcher);
  v->SetValue(3, 0.5);
  EXPECT_EQ(watcher.m_events, (std::vector<TEvent>{{DC_VALUES, 3, 1}}));
  EXPECT_EQ(Values(p), (std::vector<double>{10, 40, 90, 20, 250}));

  // A missing source value is a missing row; a new row is computed once
  // both sources have it.
  t->SetValue(1, M);
  v->SetValue(6, 7.0);
  EXPECT_EQ(Values(p), (std::vector<double>{10, M, 90, 20, 250, M, M}));
  p->RemoveObserver(&watcher);
}

TEST_F(FormulaColumns, DerivativeOfSquaresTakesTwoPointsAtTheEnds) {
  CDataItem* x = AddColumn(Live(), "x", {0, 1, 2, 3});
  AddColumn(Live(), "y", {0, 1, 4, 9});
  BOOL ok = FALSE;
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"y\",\"x\")", nullptr, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(d->GetExprKind(), EXPR_DERIVATIVE);
  ASSERT_EQ(d->GetSources().size(), 2u);
  EXPECT_EQ(d->GetSources()[0].source, x);  // differentiated against
  std::vector<double> slopes = Values(d);
  ASSERT_EQ(slopes.size(), 4u);
  const double expected[] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(slopes[i], expected[i], 1e-12) << i;

  // Arguments the other way round: source 1 is still the first argument.
  ASSERT_TRUE(SetFormula(d, "derivate( \"x\" , \"y\" )"));
  EXPECT_EQ(d->GetSources()[1].source, x);
  // From a derivative back to a plain product.
  ASSERT_TRUE(SetFormula(d, "\"x\"*\"y\""));
  EXPECT_EQ(d->GetExprKind(), EXPR_FORMULA);
  EXPECT_EQ(Values(d), (std::vector<double>{0, 1, 8, 27}));
}

TEST_F(FormulaColumns, DerivativeEditChangesTheNeighbouringSlopes) {
  AddColumn(Live(), "x", {0, 1, 2, 3, 4});
  CDataItem* y = AddColumn(Live(), "y", {0, 0, 0, 0, 0});
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"y\",\"x\")");
  CRecordingObserver watcher;
  d->AddObserver(&watcher);
  y->SetValue(2, 2.0);
  EXPECT_EQ(watcher.m_events, (std::vector<TEvent>{{DC_VALUES, 1, 3}}));
  std::vector<double> slopes = Values(d);
  const double expected[] = {0, 1, 0, -1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(slopes[i], expected[i], 1e-12) << i;
  d->RemoveObserver(&watcher);
}

TEST_F(FormulaColumns, DerivativeFollowsAppends) {
  CDataItem* x = AddColumn(Live(), "x", {});
  CDataItem* y = AddColumn(Live(), "y", {});
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"y\",\"x\")");
  EXPECT_EQ(d->GetCount(), 0);

  CRecordingObserver watcher;
  d->AddObserver(&watcher);
  const double xs[] = {0, 1, 2, 3};
  const double ys[] = {0, 1, 4, 9};
  for (int row = 0; row < 4; ++row) {
    // A handler appends the time column first, then the reading.
    Append(x, xs[row]);
    Append(y, ys[row]);
  }
  // Row r is filled when row r + 1 arrives; row 0 waits for a recompute.
  std::vector<double> slopes = Values(d);
  ASSERT_EQ(slopes.size(), 3u);
  EXPECT_EQ(slopes[0], M);
  EXPECT_NEAR(slopes[1], 2.0, 1e-12);
  EXPECT_NEAR(slopes[2], 4.0, 1e-12);
  EXPECT_EQ(watcher.m_events,
            (std::vector<TEvent>{{DC_APPEND, 1, 0}, {DC_APPEND, 2, 0}}));

  // The recording ends: the first and the last slope are filled in, told
  // as a changed row and an appended one; every row as a recompute gives.
  watcher.m_events.clear();
  CDataTypeExpr::GetInstance()->CompleteDerivatives(Live());
  EXPECT_EQ(watcher.m_events, (std::vector<TEvent>{{DC_VALUES, 0, 1}, {DC_APPEND, 3, 0}}));
  const double expected[] = {1, 2, 4, 5};
  slopes = Values(d);
  ASSERT_EQ(slopes.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(slopes[i], expected[i], 1e-12) << i;
  // Nothing more to fill: nothing told.
  watcher.m_events.clear();
  CDataTypeExpr::GetInstance()->CompleteDerivatives(Live());
  EXPECT_TRUE(watcher.m_events.empty());
  // A recording going on after it: the provisional last slope is taken
  // again with the row after it.
  Append(x, 4);
  Append(y, 16);
  d->RemoveObserver(&watcher);
  const std::vector<double> followed = Values(d);
  ASSERT_TRUE(SetFormula(d, d->GetExpression()));
  const std::vector<double> recomputed = Values(d);
  ASSERT_EQ(followed.size(), 4u);
  ASSERT_EQ(recomputed.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(followed[i], recomputed[i], 1e-12) << i;
}

TEST_F(FormulaColumns, FormulaRowIsAppendedWhenTheLastSourceHasIt) {
  CDataItem* a = AddColumn(Live(), "A", {});
  CDataItem* b = AddColumn(Live(), "B", {});
  CDataItem* f = AddFormula(Live(), "F", "\"A\"+\"B\"");
  CDataItem* g = AddFormula(Live(), "G", "\"F\"*10");
  for (int row = 0; row < 3; ++row) {
    Append(a, row);
    EXPECT_EQ(f->GetCount(), row);
    Append(b, 100);
    EXPECT_EQ(f->GetCount(), row + 1);
  }
  EXPECT_EQ(Values(f), (std::vector<double>{100, 101, 102}));
  EXPECT_EQ(Values(g), (std::vector<double>{1000, 1010, 1020}));
}

TEST_F(FormulaColumns, FormulaWithoutColumnsHoldsNoValues) {
  BOOL ok = FALSE;
  CDataItem* f = AddFormula(Live(), "F", "2*_PI", nullptr, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(f->GetCount(), 0);
  EXPECT_TRUE(f->GetSources().empty());
  EXPECT_EQ(f->GetDataType()->GetCurrentValue(f), 6.283185307179586);
}

TEST_F(FormulaColumns, CurrentValueComesFromTheSourcesCurrentValues) {
  CDataItem* a = AddColumn(Live(), "A", {1});
  CDataItem* f = AddFormula(Live(), "F", "\"A\"^2");
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"F\",\"A\")");
  EXPECT_EQ(f->GetDataType()->GetCurrentValue(f), M);  // no reading yet
  a->SetCurrentValue(3.0);
  EXPECT_EQ(f->GetDataType()->GetCurrentValue(f), 9.0);
  EXPECT_EQ(d->GetDataType()->GetCurrentValue(d), M);
}

TEST_F(FormulaColumns, TruncatingASourceTruncatesTheFormula) {
  CDataItem* x = AddColumn(Live(), "x", {0, 1, 2, 3, 4, 5});
  CDataItem* y = AddColumn(Live(), "y", {0, 1, 4, 9, 16, 25});
  CDataItem* f = AddFormula(Live(), "F", "\"y\"+1");
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"y\",\"x\")");

  y->GetDataType()->DeleteValues(y, 4, -1);  // y keeps 0, 1, 4, 9
  EXPECT_EQ(Values(f), (std::vector<double>{1, 2, 5, 10}));
  // Row 3 no longer has a row after it, and x is longer than y: no slope.
  ASSERT_EQ(d->GetCount(), 4);
  EXPECT_EQ(d->GetValue(3), M);
  // Cut x to the same length: the last row is the two-point slope.
  x->GetDataType()->DeleteValues(x, 4, 2);
  ASSERT_EQ(d->GetCount(), 4);
  EXPECT_NEAR(d->GetValue(3), 5.0, 1e-12);
  EXPECT_NEAR(d->GetValue(2), 4.0, 1e-12);

  x->GetDataType()->ClearValues(x);
  EXPECT_EQ(d->GetCount(), 0);
  EXPECT_EQ(f->GetCount(), 4);  // does not read x
}

TEST_F(FormulaColumns, CircularFormulasAreRefused) {
  AddColumn(Live(), "X", {1, 2});
  CDataItem* f1 = AddFormula(Live(), "F1", "\"X\"*2");
  CDataItem* f2 = AddFormula(Live(), "F2", "\"F1\"+1");
  CDataItem* f3 = AddFormula(Live(), "F3", "\"F2\"+\"X\"");
  std::string error;
  EXPECT_FALSE(SetFormula(f1, "\"F3\"*2", &error));
  EXPECT_EQ(error, "公式用到的数据列 \"F3\" 依赖于本列，不能循环计算。");
  EXPECT_EQ(f1->GetExpression(), "\"X\"*2");
  EXPECT_EQ(Values(f3), (std::vector<double>{4, 7}));

  // Compiling an expression in engine form (as after loading a document)
  // refuses the circle too and leaves the column unbound.
  std::string expr = CExprParser::ItemVarName(f2) + "*2";
  EXPECT_FALSE(CDataTypeExpr::GetInstance()->Compile(f1, expr, &error));
  EXPECT_EQ(error, "公式用到的数据列 \"F2\" 依赖于本列，不能循环计算。");
  EXPECT_TRUE(f1->GetSources().empty());
}

// A long chain of formula columns, each reading the one before: each
// compiles, the chain computes through, and the edit that would close the
// circle is refused with the column that reads back named.
TEST_F(FormulaColumns, LongChainComputesAndRefusesItsCircle) {
  constexpr int kLength = 300;
  AddColumn(Live(), "X", {1, 2});
  std::vector<CDataItem*> chain;
  std::string previous = "X";
  for (int k = 0; k < kLength; ++k) {
    const std::string symbol = "F" + std::to_string(k);
    std::string error;
    BOOL ok = FALSE;
    chain.push_back(AddFormula(Live(), symbol, "\"" + previous + "\"+1", &error, &ok));
    ASSERT_TRUE(ok) << symbol << ": " << error;
    previous = symbol;
  }
  EXPECT_EQ(Values(chain.back()), (std::vector<double>{1.0 + kLength, 2.0 + kLength}));
  std::string error;
  EXPECT_FALSE(SetFormula(chain.front(), "\"" + previous + "\"*2", &error));
  EXPECT_EQ(error, "公式用到的数据列 \"" + previous + "\" 依赖于本列，不能循环计算。");
  EXPECT_EQ(chain.front()->GetExpression(), "\"X\"+1");
}

TEST_F(FormulaColumns, RemovingASourceRemovesTheFormulasBuiltOnIt) {
  CDataItem* x = AddColumn(Live(), "X", {1, 2});
  CDataItem* y = AddColumn(Live(), "Y", {3, 4});
  AddFormula(Live(), "F1", "\"X\"*2");
  AddFormula(Live(), "F2", "\"F1\"+\"Y\"");
  CDataItem* keep = AddFormula(Live(), "K", "\"Y\"*3");
  // A formula in a history group built on the live column goes as well.
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  AddFormula(history, "H", "\"X\"+1");
  ASSERT_EQ(history->GetItemCount(), 6);

  CRecordingObserver watcher;
  y->AddObserver(&watcher);
  Live()->RemoveItem(x, TRUE);
  ASSERT_EQ(Live()->GetItemCount(), 2);
  EXPECT_EQ(Live()->GetItem(0), y);
  EXPECT_EQ(Live()->GetItem(1), keep);
  EXPECT_EQ(history->FindItemBySymbol("H"), nullptr);
  EXPECT_EQ(history->GetItemCount(), 5);
  // The removed formula columns let go of Y; K still computes from it.
  y->SetValue(0, 10);
  EXPECT_EQ(keep->GetValue(0), 30);
  EXPECT_EQ(y->GetObserverCount(), 2);  // K and the watcher
  y->RemoveObserver(&watcher);
}

TEST_F(FormulaColumns, HistoryCopyNamesTheCopiesAndComputesFromThem) {
  CDataItem* y = AddColumn(Live(), "Y", {1, 2, 3});
  CDataItem* f = AddFormula(Live(), "F", "2*\"Y\"");
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  ASSERT_EQ(history->GetName(), "历史1");
  CDataItem* hy = history->FindItemBySymbol("Y");
  CDataItem* hf = history->FindItemBySymbol("F");
  ASSERT_NE(hf, nullptr);
  EXPECT_EQ(hf->GetType(), DT_EXPR);
  EXPECT_EQ(hf->GetExpression(), "2*\"历史1:Y\"");
  EXPECT_TRUE(hf->IsLocked());
  ASSERT_EQ(hf->GetSources().size(), 1u);
  EXPECT_EQ(hf->GetSources()[0].source, hy);
  EXPECT_EQ(Values(hf), (std::vector<double>{2, 4, 6}));

  hy->SetValue(0, 50);
  EXPECT_EQ(hf->GetValue(0), 100);
  EXPECT_EQ(f->GetValue(0), 2);
  y->SetValue(1, 7);
  EXPECT_EQ(hf->GetValue(1), 4);
  EXPECT_EQ(f->GetValue(1), 14);
}

TEST_F(FormulaColumns, FormulaOverASensorColumnCountsAsSampled) {
  CDataItem* s = AddColumn(Live(), "S", {1}, DT_SENSOR);
  AddColumn(Live(), "N", {1});
  CDataItem* fs = AddFormula(Live(), "FS", "\"S\"+\"N\"");
  CDataItem* fn = AddFormula(Live(), "FN", "\"N\"*2");
  EXPECT_TRUE(fs->GetDataType()->IsSampled(fs));
  EXPECT_FALSE(fn->GetDataType()->IsSampled(fn));
  (void)s;
}

TEST_F(FormulaColumns, TypeChangeDropsTheParserAndTheSources) {
  CDataItem* a = AddColumn(Live(), "A", {1, 2});
  CDataItem* f = AddFormula(Live(), "F", "\"A\"+1");
  EXPECT_EQ(a->GetObserverCount(), 1);
  f->SetType(DT_NUMBER);
  EXPECT_EQ(f->GetParser(), nullptr);
  EXPECT_TRUE(f->GetSources().empty());
  EXPECT_EQ(a->GetObserverCount(), 0);
  EXPECT_EQ(Values(f), (std::vector<double>{2, 3}));  // values stay
  f->SetType(DT_EXPR);
  ASSERT_NE(f->GetParser(), nullptr);
  ASSERT_TRUE(SetFormula(f, "\"A\"*3"));
  EXPECT_EQ(Values(f), (std::vector<double>{3, 6}));
}

// A whole column is computed with its rows together; every row must be
// the value the column's row-by-row evaluation gives: missing source
// values, rows past a shorter source's end, a text column's cells and
// results that are no number all missing, across block boundaries.
TEST_F(FormulaColumns, WholeColumnEqualsItsRowByRowValues) {
  constexpr int kRows = 700;
  std::vector<double> a(kRows), b(kRows - 50);
  for (int i = 0; i < kRows; ++i) a[i] = i % 13 == 4 ? M : (i % 9) - 4 + i * 0.01;
  for (int i = 0; i < kRows - 50; ++i) b[i] = i % 17 == 0 ? 0.0 : 1.0 / (i + 3);
  AddColumn(Live(), "A", a);
  AddColumn(Live(), "B", b);
  auto* text = new CDataItem(Live(), DT_TEXT);
  text->SetSymbol("T", FALSE);
  Live()->AddItem(std::unique_ptr<CDataItem>(text));
  for (int i = 0; i < kRows - 100; ++i) {
    text->GetDataType()->SetTextAt(text, i, i % 11 == 5 ? "note" : std::to_string(i * 0.5));
  }
  const char* formulas[] = {
      "\"A\"*\"B\"+sin(\"T\")",
      "1/\"B\"-\"A\"",               // infinities
      "sqrt(\"A\")+ln(\"T\")",       // not a number
      "\"A\"^2*3+power(\"T\",\"B\")",
      "sum(\"A\",\"B\",\"T\")/max(\"A\",1)",
      "\"A\">0?\"B\":\"T\"",       // row by row in the engine
  };
  for (const char* formula : formulas) {
    SCOPED_TRACE(formula);
    std::string error;
    BOOL ok = FALSE;
    CDataItem* f = AddFormula(Live(), "F", formula, &error, &ok);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(f->GetCount(), kRows);
    int missing = 0, differing = 0;
    for (int row = 0; row < kRows; ++row) {
      const double together = f->GetValues()[row];
      const double alone = CDataTypeExpr::GetInstance()->EvaluateRow(f, row);
      if (together == M) ++missing;
      if (std::memcmp(&together, &alone, sizeof together) != 0 && ++differing <= 3) {
        ADD_FAILURE() << "row " << row << ": " << together << " together, " << alone
                      << " row by row";
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(missing, 100);  // at least the rows past B and T
    EXPECT_LT(missing, kRows);
    Live()->RemoveItem(f, TRUE);
  }
}


// A recording appends channel after channel: the differentiated column
// may come before or after the one it is differentiated against. Row r of
// the derivative is filled once both have row r + 1, whichever came last;
// row 0 waits for the recording's end. x = 0 .. 5 and y = x²: the slope is
// 2x through three rows, (y1 - y0) / (x1 - x0) = 1 and 9 at the ends.
TEST_F(FormulaColumns, DerivativeRowsAreTheSameWhicheverSourceIsAppendedFirst) {
  for (bool xFirst : {true, false}) {
    SCOPED_TRACE(xFirst ? "x appended first" : "y appended first");
    Live()->RemoveAll(TRUE);
    CDataItem* x = AddColumn(Live(), "x", {});
    CDataItem* y = AddColumn(Live(), "y", {});
    CDataItem* d = AddFormula(Live(), "D", "derivate(\"y\",\"x\")");
    for (int row = 0; row < 6; ++row) {
      const double xs = row, ys = row * row;
      if (xFirst) {
        Append(x, xs);
        Append(y, ys);
      } else {
        Append(y, ys);
        Append(x, xs);
      }
      // Rows 1 .. row - 1 have both neighbours; row 0 is still missing.
      const std::vector<double> slopes = Values(d);
      ASSERT_EQ(slopes.size(), static_cast<std::size_t>(row < 2 ? 0 : row)) << row;
      if (!slopes.empty()) EXPECT_EQ(slopes[0], M) << row;
      for (int r = 1; r < row; ++r) EXPECT_NEAR(slopes[r], 2.0 * r, 1e-12) << row << " " << r;
    }
    CDataTypeExpr::GetInstance()->CompleteDerivatives(Live());
    const std::vector<double> slopes = Values(d);
    const double expected[] = {1, 2, 4, 6, 8, 9};
    ASSERT_EQ(slopes.size(), 6u);
    for (int r = 0; r < 6; ++r) EXPECT_NEAR(slopes[r], expected[r], 1e-12) << r;
  }
}

// Formulas name their columns by their full names: renaming a column (or
// the group of columns named with it) rewrites the formulas that read
// it, in every group, so that they read and compute the same and can be
// applied again as they stand.
TEST_F(FormulaColumns, ARenameCarriesIntoTheFormulasThatNameIt) {
  CDataItem* v = AddColumn(Live(), "V", {0, 1, 2, 3});
  CDataItem* ph = AddColumn(Live(), "pH", {1, 3, 5, 7});
  CDataItem* d = AddFormula(Live(), "D", "derivate(\"pH\",\"V\")");
  CDataItem* s = AddFormula(Live(), "S", "\"V\" + \"pH\"*\"V\"");
  ASSERT_TRUE(theDataManager.AddHistoryGroup(0));
  CDataGroup* history = theDataManager.GetGroup(1);
  CDataItem* hv = history->FindItemBySymbol("V");
  CDataItem* hd = history->FindItemBySymbol("D");
  ASSERT_EQ(hd->GetExpression(), "derivate(\"历史1:pH\",\"历史1:V\")");
  // A live formula reading a column of the history group.
  CDataItem* g = AddFormula(Live(), "G", "\"历史1:V\"*2+\"V\"");

  ASSERT_TRUE(v->SetSymbol("Vb", FALSE));
  EXPECT_EQ(d->GetExpression(), "derivate(\"pH\",\"Vb\")");
  EXPECT_EQ(s->GetExpression(), "\"Vb\" + \"pH\"*\"Vb\"");
  EXPECT_EQ(g->GetExpression(), "\"历史1:V\"*2+\"Vb\"");
  EXPECT_EQ(hd->GetExpression(), "derivate(\"历史1:pH\",\"历史1:V\")");  // reads its own V

  ASSERT_TRUE(hv->SetSymbol("U", FALSE));
  EXPECT_EQ(hd->GetExpression(), "derivate(\"历史1:pH\",\"历史1:U\")");
  EXPECT_EQ(g->GetExpression(), "\"历史1:U\"*2+\"Vb\"");

  // A group's name is part of its columns' full names.
  ASSERT_TRUE(history->SetName("run1"));
  EXPECT_EQ(hd->GetExpression(), "derivate(\"run1:pH\",\"run1:U\")");
  EXPECT_EQ(g->GetExpression(), "\"run1:U\"*2+\"Vb\"");

  // Each text applies again as it stands and computes what it did.
  for (CDataItem* f : {d, s, g, hd}) {
    const std::vector<double> before = Values(f);
    std::string error;
    EXPECT_TRUE(SetFormula(f, f->GetExpression(), &error)) << f->GetSymbol() << ": " << error;
    EXPECT_EQ(Values(f), before) << f->GetSymbol();
  }
  EXPECT_EQ(Values(s), (std::vector<double>{0, 4, 12, 24}));
  EXPECT_NEAR(d->GetValue(1), 2.0, 1e-12);
  // And they still follow their sources.
  v->SetValue(1, 10);
  EXPECT_EQ(s->GetValue(1), 40);
  (void)ph;
}

}  // namespace
