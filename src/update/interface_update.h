#pragma once

// Base of the record of one offered update; only the destructor is virtual.
class interface_update {
public:
    virtual ~interface_update() = default;
};
