// The change-notification pair of the data model. Every data column is a
// subject; display windows and formula columns observe the columns they show
// or compute from. The observer interface is also a column's command entry
// for a few commands of the acquisition and application side (DC_SETCURRENT,
// DC_REMOVED to a time column, DC_RECORD, DC_BINDSENSOR), which the sender
// delivers straight to the column's own observer with a null source.
#pragma once
#include <vector>

#include "platform/afx/WinTypes.h"

// Event and command codes.
enum {
  DC_ATTRIBUTES = 1,      // param1 mask of what changed (DA_*)
  DC_VALUES = 2,          // values [param1, param1 + param2) changed or added
  DC_APPEND = 4,          // one value appended at param1 (acquisition thread)
  DC_SETCURRENT = 7,      // store the double (param1, param2) at the current record row
  DC_REMOVED = 8,         // values from param1 on are gone; param2 values remain
  DC_RECORD = 9,          // append the double (param1, param2) to a sensor column
  DC_BINDSENSOR = 11,     // param1 an IBoundSensor*, param2 its type code
  DC_ITEMREMOVED = 0x110, // the column is being removed and deleted
  DC_CURRENTROW = 0x100000,  // the current record row moved from param1 to param2
};

// Mask bits of DC_ATTRIBUTES.
enum {
  DA_TYPE = 1,
  DA_NAMES = 2,        // symbol, description, unit or group name
  DA_LOCK = 4,         // locked or prompt flag
  DA_DECIMALS = 8,
  DA_COLOR = 16,
  DA_BACKCOLOR = 32,
  DA_FONT = 64,
  DA_RANGE = 128,
  DA_POINT = 256,      // point style or point size
  DA_TYPECHANGE = DA_TYPE | DA_LOCK,                 // 5
  DA_TIMECOLUMN = DA_LOCK | DA_DECIMALS | DA_RANGE,  // 140
  DA_TIMESETTINGS = DA_DECIMALS | DA_RANGE,          // 136
  DA_ALL = 0xFFFF,
};

// A double travels as two parameters: param1 its low, param2 its high half.
void SplitDoubleParam(double value, INT_PTR& param1, int& param2);
double JoinDoubleParam(INT_PTR param1, int param2);

class CDataSubject;

class CDataObserver {
 public:
  virtual ~CDataObserver() = default;
  // One event. param1 is pointer-sized: DC_BINDSENSOR carries an IBoundSensor*.
  virtual void OnDataChanged(CDataSubject* source, int code, INT_PTR param1, int param2) = 0;
  // TRUE for display observers; a data column's own observer answers FALSE.
  virtual BOOL IsViewObserver() { return TRUE; }
};

class CDataSubject {
 public:
  CDataSubject() = default;
  CDataSubject(const CDataSubject&) = delete;
  CDataSubject& operator=(const CDataSubject&) = delete;
  // Frees only the list: the subject does not own its observers.
  virtual ~CDataSubject();

  // Inserts at the head; nothing when the observer is already listed.
  virtual void AddObserver(CDataObserver* observer);
  // Removes the observer; nothing when absent.
  virtual void RemoveObserver(CDataObserver* observer);
  // Calls OnDataChanged(this, code, param1, param2) on every observer but
  // `except`, the most recently added first.
  //
  // Observers may remove any observer of this subject (themselves or others)
  // and even delete the subject while being notified: the walk goes over a
  // snapshot and skips observers removed since it began, and stops when the
  // subject is destroyed. Formula columns rely on this when a source column
  // is removed under several dependent columns.
  virtual void Notify(CDataObserver* except, int code, INT_PTR param1, int param2);

  // Empties the list without telling the observers.
  void RemoveAllObservers();
  int GetObserverCount() const { return static_cast<int>(m_observers.size()); }
  const std::vector<CDataObserver*>& GetObservers() const { return m_observers; }
  BOOL HasObserver(const CDataObserver* observer) const;

 protected:
  // Notify's broadcast, called directly: a recording's every append goes
  // through here, mostly to no observer or to one, and those cases cost a
  // test each instead of a virtual call and the general walk's set-up.
  void Broadcast(CDataObserver* except, int code, INT_PTR param1, int param2) {
    if (m_observers.empty()) return;
    // A lone observer (a recording's sensor column feeding one formula
    // column) needs no snapshot and no frame: nothing is read after its
    // reaction, which may remove it, add others or end the subject.
    if (m_observers.size() == 1) {
      CDataObserver* observer = m_observers.front();
      if (observer != except) observer->OnDataChanged(this, code, param1, param2);
      return;
    }
    BroadcastToAll(except, code, param1, param2);
  }

 private:
  struct TBroadcast;
  void MarkRemoved(CDataObserver* observer);
  // Two observers or more: over a snapshot, within a broadcast frame.
  void BroadcastToAll(CDataObserver* except, int code, INT_PTR param1, int param2);

  std::vector<CDataObserver*> m_observers;  // element 0 is the head
  TBroadcast* m_pBroadcast = nullptr;       // innermost broadcast in progress
};
