/*
 * Frees the marker's parts through a stored function, TParts being incomplete here.
 */
#include "widgets/SelectedFlag.h"

CSelectedFlag::~CSelectedFlag() {
  if (m_pfnRelease != nullptr) m_pfnRelease(m_pParts);
  m_pParts = nullptr;
}
