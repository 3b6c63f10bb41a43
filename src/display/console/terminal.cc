// Placeholder until the terminal device lands.
#include "display/console/terminal.h"

TerminalDevice::TerminalDevice() = default;
TerminalDevice::~TerminalDevice() = default;
bool TerminalDevice::Open() { return false; }
void TerminalDevice::Close() {}
void TerminalDevice::Present(const ScreenGrid&) {}
void TerminalDevice::ReadKeys(int, std::vector<Text>&) {}
double TerminalDevice::Now() { return 0; }
bool TerminalDevice::Redirected() { return true; }
void TerminalDevice::WritePlain(std::string_view, bool) {}
