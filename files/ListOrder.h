#pragma once

// What the list is ordered by; names that tie are in the order by name.
enum class ListOrder {
    Name,     // the locale's text order, digits as characters: "10.jpg" before "2.jpg"
    Numbers,  // runs of digits compared as numbers: "2.jpg" before "10.jpg"
    Modified, // the time of the last change, oldest first
    Taken,    // the time a photo or video was taken, oldest first; without one, its last change
    Size,     // smallest first
};
