#pragma once

// Makes the card template's fonts available: Arial as Liberation Sans (same metrics), Tahoma
// from the free Tahoma of Wine's font folder, which fontconfig does not search, else DejaVu
// Sans. Needs a QGuiApplication; later calls do nothing.
void PrepareCardFonts();
