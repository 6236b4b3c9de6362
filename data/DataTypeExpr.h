// Value type 2: formula columns. A formula column computes its values row
// by row from other columns, with a formula over quoted column names or the
// first derivative of one column against another (derivate("Y","X")). It
// observes its source columns and recomputes when they change: rows edited,
// values removed, and rows appended during acquisition (computed on the
// acquisition worker as soon as every source has the row). When a source
// column is removed, the formula column removes itself.
//
// Each formula column has its own parser (made when it takes this type,
// with its variable factory on) and one source entry per column it reads;
// the entries' cells come from the memory pool.
#pragma once
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/DataType.h"

class CDataGroup;
class CDataItem;

// Expression kinds of a formula column.
enum {
  EXPR_FORMULA = 0,
  EXPR_DERIVATIVE = 1,
};

class CDataTypeExpr : public CDataType {
 public:
  // The shared object (of the value-type table of CDataType::GetTypeObject).
  static CDataTypeExpr* GetInstance();

  // Codes DC_VALUES, DC_APPEND, DC_REMOVED and DC_ITEMREMOVED from its
  // sources; everything else is ignored.
  void OnSourceChanged(CDataItem* item, CDataSubject* source, int code,
                       INT_PTR param1, int param2) override;
  BOOL IsEditable(CDataItem* item) override { return FALSE; }
  // Attributes and values as a number column copies them, the column
  // locked, and the formula text rewritten so that names of columns of the
  // source's own group name the copies in the target's group.
  void CopyValues(CDataItem* from, CDataItem* to) override;
  // TRUE when any source column is sampled.
  BOOL IsSampled(CDataItem* item) override;
  // Compiles a user's text. FALSE (the column keeping its formula, sources
  // and values) with the message in *error for a text that does not parse,
  // that would make formula columns depend on each other in a circle, or
  // that uses derivate other than as the bare derivate("Y","X").
  BOOL SetExpression(CDataItem* item, const std::string& text,
                     std::string* error) override;
  // SetExpression's checks alone: TRUE when the text would compile for
  // the column, which is left as it is.
  BOOL CheckExpression(CDataItem* item, const std::string& text, std::string* error);
  // The formula over the sources' current values, under theDataLock.
  double GetCurrentValue(CDataItem* item) override;
  void Attach(CDataItem* item) override;
  void Detach(CDataItem* item) override;
  void Release(CDataItem* item) override;

  // While one lives, Compile binds a formula column's sources but leaves
  // its values (notices of its sources' values are not taken either);
  // Compute then computes each such column once, after the columns it
  // reads. Loading compiles a document's formulas this way: compiled in the
  // file's order, a column that reads a later one would compute again at
  // every column further down its chain. One inside another leaves the
  // work to the outer one; one left without Compute computes nothing.
  class CDeferredValues {
   public:
    CDeferredValues();
    ~CDeferredValues();
    CDeferredValues(const CDeferredValues&) = delete;
    CDeferredValues& operator=(const CDeferredValues&) = delete;
    void Compute();

   private:
    friend class CDataTypeExpr;
    std::vector<CDataItem*> m_order;  // as compiled
    std::unordered_set<const CDataItem*> m_waiting;
  };

  // Compiles an expression in engine form ("@" names), binds the sources
  // and computes every row, under theDataLock. FALSE, the column left
  // without sources, when it does not parse or breaks the rules above.
  BOOL Compile(CDataItem* item, const std::string& expr,
               std::string* error = nullptr);
  // One row: 1e308 when a source value is missing, the formula fails or the
  // result is not finite.
  double EvaluateRow(CDataItem* item, int row);
  // EvaluateRow for rows first .. end - 1 into the column's values (sized
  // to end at least).
  void EvaluateRows(CDataItem* item, int first, int end);
  // Rows EvaluateRows computed since the program started: the cost of
  // computing formula columns, for tests.
  static long long GetEvaluatedRowCount();
  double EvaluateCurrent(CDataItem* item);
  double DerivativeAt(CDataItem* item, int row);

  // Reactions to a source's events.
  void RecomputeRange(CDataItem* item, CDataItem* sender, int first, int count);
  // Acquisition worker thread, under theDataLock.
  void RecomputeAppend(CDataItem* item, CDataItem* sender, int index);
  void RecomputeTruncate(CDataItem* item, int first, int newCount);
  // The end of a recording: a derivative column's last slope waits for the
  // row after it, which no longer comes. Every derivative column of the
  // group gets the rows its sources have and it lacks (appended, so its
  // observers are told as of a recorded row).
  void CompleteDerivatives(CDataGroup* group);

  // Unregisters from the sources (those still held by the data manager) and
  // frees the entries and their cells.
  void ClearSources(CDataItem* item);

  // Columns renamed, each with the full name it had (a column's new symbol,
  // or its group's new name): every formula column reading one of them
  // names it by its new full name in its text, so that the text compiles
  // to what the column computes and is saved so. A column whose full name
  // did not change is passed over.
  static void CarryRenames(const std::vector<std::pair<const CDataItem*, std::string>>& renamed);

 private:
  // The user's text for the column in engine form, checked as
  // SetExpression checks it.
  BOOL ConvertText(CDataItem* item, const std::string& text, std::string* converted,
                   std::string* error);
  // A compiled column's rows: as many as its longest source has, each
  // computed, and its observers told.
  void ComputeValues(CDataItem* item);
  // OnSourceChanged's work for a listed source's notices but the appends
  // of a recording (no values deferred), kept apart from that path.
  [[gnu::noinline]] void OnSourceEvent(CDataItem* item, CDataItem* sender, int code, int p1,
                                       int param2);
};

// The slope at a row of y against x: a straight line through rows row - 1,
// row and row + 1 (two rows at either end). 1e308 when there are not two
// rows with both values present.
double DerivativeSlope(CDataItem* x, CDataItem* y, int row);
