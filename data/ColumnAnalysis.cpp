#include "data/ColumnAnalysis.h"

// Placeholder bodies until the columns land; every call fails or gives 0.
BOOL CurveFit(CDataItem*, CDataItem*, int, int, double*, int, double,
              std::string* error) {
  if (error) error->clear();
  return FALSE;
}

double CalcArea(CDataItem*, CDataItem*, int&, int&) { return 0.0; }

BOOL CalcStatistics(CDataItem*, CDataItem*, int&, int&, int&, int&, double&,
                    double&, double&) {
  return FALSE;
}
