#pragma once

#include <string>

namespace content {

// File names the client's settings use by default (`swf`, `hashdicttxt`, `hashdictzip`,
// `hashkey`).
struct PublishNames {
    std::string movie = "GameFrame.dat";
    std::string dictionary = "hashdict.txt";
    std::string archive = "hashdict.zip";
    std::string hashKey = "hashkey.txt";
};

struct PublishOptions {
    std::string root;
    std::string movie;
    std::string key;
    std::string output;
    PublishNames names;
};

// Writes the dictionary file for every file below root.
int WriteDictionary(const std::string& root, const std::string& output);

// Writes into the output folder the encrypted game movie, the dictionary of root, its archive and
// the hash key file that names the hashes of the movie file and the dictionary file.
int Publish(const PublishOptions& options);

}  // namespace content
