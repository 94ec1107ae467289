#include "TDModule.h"

// Client records.

int TDModule::AddClient(PClient) { return 0; }
bool TDModule::UpdateClient(PClient) { return false; }
TClient TDModule::GetClientById(int) { return {}; }
TClientList TDModule::GetClientList(bool, const TSqlFilter &) { return {}; }
