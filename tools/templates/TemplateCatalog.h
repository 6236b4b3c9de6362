// The experiments the program ships templates for, in both interface
// languages: the lab type (the line of the template root's "sequence.txt"),
// the file names, the sensors (their columns are named by the sensor-type
// table, as when the user adds them), the sampling settings and the pages a teacher would set up for the lesson.
// Each template's guide is written from the texts of tools/make_guides.py,
// found by the template's key.
#pragma once
#include <string>
#include <vector>

// A column of the template's live group: the time column, or the column of
// the sensor at a list position.
struct TColumnRef {
  static constexpr int kTime = -1;
  int nSensor = kTime;
};
inline constexpr TColumnRef kTimeColumn{TColumnRef::kTime};
inline constexpr TColumnRef SensorColumn(int index) { return TColumnRef{index}; }

struct TChartSpec {
  TColumnRef x = kTimeColumn;
  std::vector<TColumnRef> ys;
  bool bPoints = false;  // points as well as lines
  bool bLines = true;
};

struct TPageSpec {
  const char* nameZh;
  const char* nameEn;
  std::vector<TColumnRef> meters;               // one meter per column
  std::vector<std::vector<TColumnRef>> tables;  // the columns of each table
  std::vector<TChartSpec> charts;
};

enum class ETemplateMode { kFixedRate, kPhotogate, kSpecial };

struct TExperimentTemplate {
  const char* key;  // the guide's texts are found by it
  int nLabType;     // line of "sequence.txt", from 0
  const char* nameZh;
  const char* nameEn;
  std::vector<int> sensors;               // type codes, CH1 first
  ETemplateMode mode = ETemplateMode::kFixedRate;
  double dRate = 0;       // points per second (fixed rate and photogate); 0: the sensors' own
  double dSpan = 0;       // seconds (fixed rate); 0: the sensors' own
  int nGDMSubMode = 0;    // photogate
  int nGDMTiming = 0;     // photogate timing mode
  int nGDMSensor = -1;    // photogate: the list position of the gate whose readings make the rows
                          // (with the elapsed time); -1: every gate on its own, without times
  const char* equipmentZh;
  const char* equipmentEn;
  std::vector<TPageSpec> pages;  // empty: one page without windows (special experiments)
};

// Every shipped template.
const std::vector<TExperimentTemplate>& TemplateCatalog();
