// Where the time column takes its decimals and span from: the acquisition
// controller installs itself as the provider (app/GlobalObjects.cpp), so
// the data model reads the sampling settings without including
// acquisition/.
#pragma once

class ITimeSettings {
 public:
  // Decimals of the time column for the current sampling settings.
  virtual int GetTimeDecimals() const = 0;
  // Planned recording span in seconds.
  virtual double GetTimeSpan() const = 0;

 protected:
  ~ITimeSettings() = default;
};

// The provider, not owned; null removes it. GUI thread.
void SetTimeSettings(const ITimeSettings* provider);
const ITimeSettings* GetTimeSettings();

// What the time column takes. Without a provider the column's own defaults
// (automatic decimals, 100 s) stand.
int GetTimeColumnDecimals();
double GetTimeColumnSpan();

// Installs a provider for its lifetime and restores the previous one.
class CTimeSettingsScope {
 public:
  explicit CTimeSettingsScope(const ITimeSettings* provider)
      : m_pPrevious(GetTimeSettings()) {
    SetTimeSettings(provider);
  }
  ~CTimeSettingsScope() { SetTimeSettings(m_pPrevious); }
  CTimeSettingsScope(const CTimeSettingsScope&) = delete;
  CTimeSettingsScope& operator=(const CTimeSettingsScope&) = delete;

 private:
  const ITimeSettings* m_pPrevious;
};
