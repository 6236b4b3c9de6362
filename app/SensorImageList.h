// `g_sensorImageList`: the sensor pictures the sensor choice dialog shows,
// shared by every run of it. Window-free: the holder keeps the window
// side's picture set behind an interface; the window side makes the set on
// first use and destroys it while the toolkit still runs (the end of the
// window side), never a global destructor.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CSensorInfoTable;

class ISensorImageSet {
 public:
  virtual ~ISensorImageSet() = default;
};

class CSensorImageList {
 public:
  CSensorImageList() = default;
  CSensorImageList(const CSensorImageList&) = delete;
  CSensorImageList& operator=(const CSensorImageList&) = delete;
  // A set still held at program end belongs to a toolkit that is gone: it
  // is let go, not destroyed.
  ~CSensorImageList() { static_cast<void>(m_pImages.release()); }

  ISensorImageSet* Get() const { return m_pImages.get(); }
  void Set(std::unique_ptr<ISensorImageSet> images) { m_pImages = std::move(images); }
  // The window side's end: destroys the set while the toolkit runs.
  void Destroy() { m_pImages.reset(); }

 private:
  std::unique_ptr<ISensorImageSet> m_pImages;
};

extern CSensorImageList g_sensorImageList;

// The picture path of every type code 0 to 81, indexed by the code: one
// entry per code, empty for a code without a picture or that is no sensor
// type of the table (a table shorter than 82 rows is never read past its
// end).
std::vector<std::string> ListSensorPicturePaths(const CSensorInfoTable& table);
