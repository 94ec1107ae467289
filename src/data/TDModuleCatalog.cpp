#include "TDModule.h"

// Rooms, services, packets and period texts.

int TDModule::AddRoom(PRoom) { return 0; }
bool TDModule::UpdateRoom(PRoom) { return false; }
void TDModule::DeleteRoomById(int) {}
TRoom TDModule::GetRoomById(int) { return {}; }
TRoomList TDModule::GetRoomList(bool) { return {}; }
int TDModule::AddService(PService) { return 0; }
bool TDModule::UpdateService(PService) { return false; }
void TDModule::DeleteServiceById(int) {}
TService TDModule::GetServiceById(int) { return {}; }
TServiceList TDModule::GetServiceList(bool) { return {}; }
int TDModule::AddPacket(PPacket) { return 0; }
bool TDModule::UpdatePacket(PPacket) { return false; }
void TDModule::DeletePacketById(int) {}
TPacket TDModule::GetPacketById(int) { return {}; }
TPacketList TDModule::GetPacketList(bool) { return {}; }
QString TDModule::GetPeriodTypeStr(int) { return {}; }
QString GetPeriodStr(int, int) { return {}; }
