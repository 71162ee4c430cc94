#pragma once

// The club of the tests on the X platform: Sebastian Schumacher (1) and Bob Jones (2) in an archive
// of the class Touring, both in Touring's table of a championship of ten rounds, six counting, 20
// points; neither saved.
void MakeTouringClub();
