// The handler base: what the controller and the collector's worker call of
// the current handler. A handler turns the collector's readings into the
// experiment's data; its kind follows from the sampling mode, the sensors
// and the rate (ChooseHandlerKind). The kinds themselves derive from this
// base; until they exist CreateHandler makes none and the controller runs
// without a handler. Window-free.
//
// Times are microseconds on the connection's unwrapped 64-bit collector
// clock (CCollectorClock); 0 for buffered samples.
#pragma once
#include <cstdint>
#include <string>

#include "acquisition/SampleTables.h"
#include "platform/afx/WinTypes.h"

struct TCollectParam;
struct TCollectorState;

// Kind codes.
enum {
  HANDLER_MODE_NONE = 0x00,
  HANDLER_MODE_SPECIALVIEW = 0x02,
  HANDLER_MODE_GDMTRIGGER = 0x04,
  HANDLER_MODE_GDMCONTROL = 0x08,
  HANDLER_MODE_GDMMANUAL = 0x10,
  HANDLER_MODE_BASEWY = 0x20,
  HANDLER_MODE_NORMALSPEED = 0x40,
  HANDLER_MODE_HIGHSPEED = 0x80,
};

// "HANDLER_MODE_NONE" ... ; "HANDLER_MODE_UNKNOW" for any other code.
const char* GetHandlerModeName(int kind);

// The kind for a sampling mode, photogate sub-mode, sensor list and rate:
// mode 0 a timer-driven (class 2) sensor: BASEWY; else more than 12600
// analog samples a second in all: HIGHSPEED, else NORMALSPEED; modes 1 and
// 2: BASEWY with a class-2 sensor, else NORMALSPEED; mode 3 by sub-mode
// (0 and 3 GDMTRIGGER, 1 GDMCONTROL, 2 GDMMANUAL, other NORMALSPEED);
// mode 4 SPECIALVIEW; any other mode NORMALSPEED.
int ChooseHandlerKind(int mode, int subMode, const CSensorList& sensors, double rate);

class CHandler {
 public:
  explicit CHandler(int kind) : m_nKind(kind) {}
  virtual ~CHandler() = default;
  CHandler(const CHandler&) = delete;
  CHandler& operator=(const CHandler&) = delete;

  int GetKind() const { return m_nKind; }

  virtual void SetParam(TCollectParam* param) { m_pParam = param; }
  virtual void SetDeviceState(TCollectorState* state) { m_pState = state; }
  // Read errors 10001 to 10003 of the worker; no kind reacts.
  virtual void OnError(int code) {}
  virtual BOOL Start() { return TRUE; }
  virtual BOOL Stop() { return TRUE; }
  virtual void OnAnalog(BYTE channel, std::int64_t time, unsigned raw, BOOL mayAverage) {}
  virtual void OnDigital(BYTE channel, std::int64_t time, int state) {}
  virtual void OnExtComm(BYTE channel, std::int64_t time, int count, const BYTE* bytes) {}
  // Rows recorded in this recording.
  virtual int GetRowCount() { return 0; }

 protected:
  int m_nKind;
  TCollectParam* m_pParam = nullptr;     // the controller's, not owned
  TCollectorState* m_pState = nullptr;   // the collector's, not owned
};

// Makes a handler of a kind; null for HANDLER_MODE_NONE. Until the kinds
// are built every kind gives null, unless a test installed a factory.
CHandler* CreateHandler(int kind);
using HandlerFactory = CHandler* (*)(int kind);
// Tests: the factory CreateHandler uses (null: the built-in one). Returns
// the previous one.
HandlerFactory SetHandlerFactory(HandlerFactory factory);
