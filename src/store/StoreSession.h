#pragma once
// The program's one open store, as the frame (or a command-line tool) opens and closes it. Windows
// send no statement themselves: they read and write the bank through the store's engines
// (modMain's loaders, BankWrites.h, PictureStore.h, DeckHistory.h, ...).
#include <filesystem>
#include <string>

void OpenStore(const std::filesystem::path& file);
void OpenStoreAt(const std::string& address);
void CloseStore();
bool StoreIsOpen();
// True when the open store is a shared bank on a server (its pictures kept in the database).
bool StoreOnServer();
