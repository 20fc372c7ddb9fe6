#pragma once
// Playing against the game server: its sign-in drives the game's authentication, its signed URLs
// the content storage.

#include <functional>
#include <string>

#include "platform/cloud_storage.h"

namespace ink {

class RemoteSignIn;
struct MainSceneRefs;

// A random id for this installation's guest account requests (only recorded by the server).
std::string DeviceId();

// Sign-in at start: the stored session is restored (the authentication completes) or a new
// guest is made (a first login, which registers the player).
void ConnectServerSignIn(RemoteSignIn& signIn, MainSceneRefs& refs);

// Starts that sign-in (the game's start-up).
void StartServerSignIn(MainSceneRefs& refs);

// Asks the server for the download URL of a storage path; for a worker thread.
std::function<StorageUrlResult(const std::string& path)> ServerStorageUrls(std::string backendUrl);

}  // namespace ink
