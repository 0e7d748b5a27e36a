// Message processing for a Qt host of the engine (TEngineHost::ProcessMessages and WaitForEvent).
#pragma once

namespace engine {

// Processes the pending events and returns.
void ProcessMessagesQt();
// Sleeps in the event loop until an event has been processed or 50 ms have passed, so that the step
// wait keeps the window alive without burning a core.
void WaitForEventQt();

}  // namespace engine
