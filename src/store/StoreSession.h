#pragma once
// The program's one open store, as the frame opens and closes it. Windows need no more of the
// store than this and the bank's engines (BankWrites.h, PictureStore.h, the loaders of modMain).
#include <filesystem>
#include <string>

void OpenStore(const std::filesystem::path& file);
void OpenStoreAt(const std::string& address);
void CloseStore();
bool StoreIsOpen();
// True when the open store is a shared bank on a server (its pictures kept in the database).
bool StoreOnServer();
