#pragma once

#include <string>
#include <vector>

struct EncodeRequest
{
    std::string input;
    std::string output;
    std::string encoder;               // Empty: the output's extension chooses.
    std::vector<std::string> settings; // KEY=VALUE
    bool force = false;
    bool quiet = false;
    bool verbose = false;
};

// Each throws a Failure when it cannot do all of its work.
void Encode(const EncodeRequest& request);
void ListEncoders();
void ShowOptions(const std::string& name);
