// The codes of the acquisition's modes, named once: what the sampling
// parameters, the settings records, the handlers, the collector's live
// state and the pages switch on or write. The numbers are stored in
// documents and handed between threads, so they never change.
#pragma once

// Sampling mode (TCollectParam::nMode, the document's mode field).
enum {
  SAMPLING_FIXED_RATE = 0,  // fixed frequency
  SAMPLING_TRIGGER = 1,
  SAMPLING_MANUAL = 2,
  SAMPLING_PHOTOGATE = 3,
  SAMPLING_SPECIAL = 4,     // special experiment
};

// Trigger kind (TTriggerModeSetting::nKind, TCollectParam::nTriggerKind).
enum {
  TRIGGER_START = 0,        // start recording when the condition is met
  TRIGGER_STOP = 1,         // stop recording when it is met
  TRIGGER_EVERY_CHANGE = 2, // record a row at every change of the given size
};

// Trigger condition (TTriggerModeSetting::nCondition,
// TCollectParam::nTriggerCondition).
enum {
  TRIGGER_RISES = 0,        // rises to the threshold
  TRIGGER_FALLS = 1,        // falls to it
};

// Photogate sub-mode (TGDMModeSetting::nSubMode, TCollectParam::nGDMSubMode).
enum {
  GDM_SUB_SIGNAL = 0,       // a photogate signal triggers a row
  GDM_SUB_EDGE = 1,         // a rising edge starts and stops
  GDM_SUB_BLOCKING = 2,     // blocking the gate records rows
  GDM_SUB_PROJECTILE = 3,   // projectile experiment
};

// Photogate timing mode (TCollectParam::nGDMTimingMode: the photogate's
// range in the controller).
enum {
  GDM_TIMING_GATE = 0,
  GDM_TIMING_MOTION = 1,
  GDM_TIMING_PENDULUM = 2,
  GDM_TIMING_GRATING = 3,
  GDM_TIMING_COUNTING = 4,
};

// The collector's transfer phase (TCollectorState::nPhase).
enum {
  PHASE_STOPPED = 0,
  PHASE_COMMAND = 1,        // a command was just written: frames are not decoded
  PHASE_REALTIME_IDLE = 2,
  PHASE_REALTIME_RECORDING = 3,
  PHASE_BUFFERED = 4,
};

// Handler kind (CHandler::GetKind, CCollectManager::SetHandlerMode).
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
