#pragma once
// The numbered texts of the autosampler queue and its windows.

namespace corv::queue_text {

inline constexpr int kChannelRunning = 9500;      // "A channel is already running"
inline constexpr int kQueueEmpty = 9501;          // "Queue is empty"
inline constexpr int kNotActive = 9502;           // "Autosampler queue is not active"
inline constexpr int kCantRead = 9503;            // "Can't read autosampler information in %s"
inline constexpr int kNoControlFile = 9504;       // "No control file specified"
inline constexpr int kSaveControlFiles = 9505;    // "Save changes to control files?"
inline constexpr int kLoadingControlFile = 9506;  // "Loading control file %s..."
inline constexpr int kSavingControlFile = 9507;   // "Saving control file %s..."
inline constexpr int kRowMethodMissing = 9508;    // "Row %d: control file %s not found"
inline constexpr int kRowDidNotStart = 9509;      // "The run of row %d did not start..."
// 9510..9549: the queue window, the grid editor and their dialogs.

// Adds the texts above to the table (once).
void RegisterQueueTexts();

}  // namespace corv::queue_text
