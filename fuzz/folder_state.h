// What a folder holds, file by file, to tell what a run changed in it.
#pragma once

#include <map>
#include <string>

// Every file below the folder by its name there ("plans/third.txt"), with its
// bytes; a folder as its name and "/", with no bytes.
using FolderState = std::map<std::string, std::string>;

FolderState readFolderState(const char* folder);
// Removes everything below the folder, which stays.
void emptyFolder(const char* folder);
