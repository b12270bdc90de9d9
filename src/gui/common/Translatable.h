#pragma once

namespace qx::gui
{

// A window whose texts come from the text table; Set_Lang copies its entries into its controls.
class Translatable
{
public:
    virtual ~Translatable() = default;
    virtual void Set_Lang() = 0;
};

} // namespace qx::gui
