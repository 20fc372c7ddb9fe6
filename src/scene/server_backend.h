#pragma once
// Playing against the game server: its sign-in drives the game's authentication, its signed URLs
// the content storage.

#include <functional>
#include <memory>
#include <string>

#include "platform/cloud_storage.h"
#include "platform/sign_in.h"

namespace ink {

class RemoteSignIn;
struct MainSceneRefs;

// A random id for this installation's guest account requests (only recorded by the server).
std::string DeviceId();

// The game's sign-in service over the server's sessions: the stored session is the current user
// (its token is refreshed when a request needs one), a guest sign-in makes a new player on the
// server, Google and Facebook credentials are verified by the server. `signIn` and `queue` must
// outlive it.
std::unique_ptr<SignInService> MakeServerSignInService(RemoteSignIn& signIn,
                                                       MainThreadQueue& queue);

// Points the game's authentication at `service`.
void ConnectServerSignIn(SignInService& service, MainSceneRefs& refs);

// Starts the sign-in (the game's start-up): the stored session is restored (the authentication
// completes) or a new guest is made (a first login, which registers the player).
void StartServerSignIn(MainSceneRefs& refs);

// Asks the server for the download URL of a storage path; for a worker thread.
std::function<StorageUrlResult(const std::string& path)> ServerStorageUrls(std::string backendUrl,
                                                                           RemoteSignIn* signIn);

}  // namespace ink
