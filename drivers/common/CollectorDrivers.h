// Makes the two collector drivers known to the Plug and Play manager under
// their service names, "Kavo610" and "Nubo330". Called once at start-up (and
// by tests); a static library's self-registering objects would be dropped.
#pragma once

void RegisterCollectorDrivers();
