#pragma once
#include "offers/OfferData.h"

// An offer for benchmarks: `count` items, a heading item every 50, the others ordinary items with
// assorted quantities, prices, VAT rates, discounts and rounding, their amounts computed.
offers::Offer generatedOffer(int count);
