#include "steering.h"

#include <cstdlib>
#include <vector>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"

namespace {

// How far ahead the search looks, and how far ahead it trusts its guess of
// where creatures and shots will be.
constexpr int MaxDepth = 64;
constexpr int DangerHorizon = 14;

// The bird's field after its wrap: x from -16 to 240, y from 0 to 320.
constexpr int FieldWidth = 257;
constexpr int FieldHeight = 321;

struct Bird {
  int16_t x;
  int16_t y;
  uint8_t dir;
  uint8_t latch;  // the turn key held in the frame before: 0 none, 1 Right, 2 Left
  uint8_t first;  // the action this path starts with
  uint8_t depth;
};

struct Thing {
  int32_t x;
  int32_t y;
  int32_t dx;  // per frame, where it is known
  int32_t dy;
  int32_t toward;  // gathering links move 1 a frame toward this column, else -1
  bool moves;      // moves in ways not foreseen
};

struct Picture {
  std::vector<Thing> goals;      // always worth touching
  std::vector<Thing> creatures;  // worth ramming while invincible, else harmful
  std::vector<Thing> harmless;   // still appearing: harmless, rammable while invincible
  std::vector<Thing> hazards;    // harmful items
  std::vector<Thing> shots;
  int32_t muteki;
  int32_t hurt;
  int32_t speed;
};

int32_t XAt(const Thing& thing, int32_t t) {
  if (thing.toward >= 0) {
    const int32_t distance = std::abs(thing.x - thing.toward);
    const int32_t moved = t < distance ? t : distance;
    return thing.x + (thing.x > thing.toward ? -moved : moved);
  }
  return thing.x + thing.dx * t;
}

int32_t YAt(const Thing& thing, int32_t t) { return thing.y + thing.dy * t; }

bool Touching(const Thing& thing, int32_t t, int32_t x, int32_t y, int32_t reach) {
  return std::abs(XAt(thing, t) - x) < reach && std::abs(YAt(thing, t) - y) < reach;
}

Picture LookAtTheField(SteerGoal goal) {
  Picture picture;
  picture.muteki = MutekiTimer;
  picture.hurt = HurtCooldown;
  picture.speed = 4 + SpeedBonus;
  for (int i = 0; i < ItemSlots; ++i) {
    const int8_t kind = ItemTable.Kind[i];
    if (kind == NoItem) continue;
    Thing thing = {ItemTable.X[i], ItemTable.Y[i], 0, 0, -1, false};
    if (kind == Flyer) thing.dx = 3;
    if (kind == Link && GatherActive) thing.toward = 112;
    if (kind == Link || kind == Muteki || (kind == PowerUp && Power < 3)) picture.goals.push_back(thing);
    if (kind == Hazard) picture.hazards.push_back(thing);
  }
  for (int i = 0; i < CreatureSlots; ++i) {
    const int8_t kind = CreatureTable.Kind[i];
    if (kind == NoCreature) continue;
    const Thing thing = {CreatureTable.X[i], CreatureTable.Y[i], 0, 0, -1, kind != Obstacle};
    (kind == Appearing ? picture.harmless : picture.creatures).push_back(thing);
  }
  if (goal == SteerForCreatures) {
    // Nothing is feared and every creature is a goal.
    for (const Thing& creature : picture.creatures) picture.goals.push_back(creature);
    picture.creatures.clear();
    picture.hazards.clear();
    return picture;
  }
  for (int i = 0; i < ShotSlots; ++i) {
    if (!ShotTable.Active[i]) continue;
    picture.shots.push_back({ShotTable.X[i], ShotTable.Y[i], ShotTable.DX[i], ShotTable.DY[i], -1, false});
  }
  return picture;
}

// Frame t of the path (1 = the next frame): is the bird invincible, and can
// creatures touch it, when the creatures and items are tested?
bool InvincibleAt(const Picture& p, int32_t t) { return t <= p.muteki; }
bool TouchableAt(const Picture& p, int32_t t) { return p.hurt - (t - 1) <= 0; }

bool Reached(const Picture& p, int32_t t, int32_t x, int32_t y) {
  for (const Thing& goal : p.goals) {
    if (Touching(goal, t, x, y, 16)) return true;
  }
  if (InvincibleAt(p, t) && TouchableAt(p, t)) {
    // Creatures move on their own: only a clear overlap counts.
    for (const Thing& creature : p.creatures) {
      if (Touching(creature, t, x, y, creature.moves ? 11 : 16)) return true;
    }
    for (const Thing& creature : p.harmless) {
      if (Touching(creature, t, x, y, 12)) return true;
    }
  }
  return false;
}

bool Hurts(const Picture& p, int32_t t, int32_t x, int32_t y) {
  if (t > DangerHorizon || InvincibleAt(p, t)) return false;
  if (TouchableAt(p, t)) {
    for (const Thing& creature : p.creatures) {
      const int32_t margin = creature.moves ? (t < 6 ? 3 + t : 9) : 1;
      if (Touching(creature, t, x, y, 16 + margin)) return true;
    }
  }
  if (p.hurt - (t - 1) > 0) return false;
  for (const Thing& hazard : p.hazards) {
    if (Touching(hazard, t, x, y, 17)) return true;
  }
  for (const Thing& shot : p.shots) {
    const int32_t cx = XAt(shot, t) + 2;
    const int32_t cy = YAt(shot, t) + 2;
    if (x - 3 < cx && cx < x + 18 && y - 3 < cy && cy < y + 18) return true;
  }
  return false;
}

// The headings' steps: up, right, down, left.
constexpr int32_t DX[4] = {0, 1, 0, -1};
constexpr int32_t DY[4] = {-1, 0, 1, 0};

// One frame of the bird as the game moves it: the velocity of the heading
// the frame starts with, then the turn, then the move and the wrap.
Bird Step(const Bird& bird, uint8_t action, int32_t speed) {
  Bird next = bird;
  int32_t x = bird.x + DX[bird.dir] * speed;
  int32_t y = bird.y + DY[bird.dir] * speed;
  if (action == SteerRight && bird.latch != SteerRight) next.dir = static_cast<uint8_t>((bird.dir + 1) % 4);
  if (action == SteerLeft && bird.latch != SteerLeft) next.dir = static_cast<uint8_t>((bird.dir + 3) % 4);
  next.latch = action;
  if (x > 240) {
    x = -16;
  } else if (x < -16) {
    x = 240;
  }
  if (y > 320) {
    y = 0;
  } else if (y < 0) {
    y = 320;
  }
  next.x = static_cast<int16_t>(x);
  next.y = static_cast<int16_t>(y);
  next.depth = static_cast<uint8_t>(bird.depth + 1);
  return next;
}

size_t StateIndex(const Bird& bird) {
  const int x = bird.x + 16 < 0 ? 0 : (bird.x + 16 >= FieldWidth ? FieldWidth - 1 : bird.x + 16);
  const int y = bird.y < 0 ? 0 : (bird.y >= FieldHeight ? FieldHeight - 1 : bird.y);
  return ((static_cast<size_t>(x) * FieldHeight + y) * 4 + bird.dir) * 3 + bird.latch;
}

// The tool steers one bird in one process: the search's buffers are kept
// from one frame to the next.
struct Search {
  std::vector<uint32_t> seen = std::vector<uint32_t>(static_cast<size_t>(FieldWidth) * FieldHeight * 12, 0);
  std::vector<Bird> queue;
  uint32_t stamp = 0;
};

Search Buffers;

}  // namespace

SteerChoice ChooseSteering(SteerGoal goal) {
  const Picture picture = LookAtTheField(goal);
  Search& search = Buffers;
  if (++search.stamp == 0) {
    std::fill(search.seen.begin(), search.seen.end(), 0);
    search.stamp = 1;
  }
  search.queue.clear();

  Bird start = {static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), static_cast<uint8_t>(PlayerDir & 3),
                static_cast<uint8_t>(TurnRightLatch ? SteerRight : (TurnLeftLatch ? SteerLeft : SteerStraight)), 0, 0};
  search.queue.push_back(start);
  bool safe[3] = {false, false, false};
  for (size_t head = 0; head < search.queue.size(); ++head) {
    const Bird bird = search.queue[head];
    if (bird.depth >= MaxDepth) continue;
    for (uint8_t action = SteerStraight; action <= SteerLeft; ++action) {
      Bird next = Step(bird, action, picture.speed);
      if (bird.depth == 0) next.first = action;
      const int32_t t = next.depth;
      if (Hurts(picture, t, next.x, next.y)) continue;
      if (Reached(picture, t, next.x, next.y)) return {static_cast<SteerAction>(next.first), t};
      if (t >= DangerHorizon) safe[next.first] = true;
      const size_t index = StateIndex(next);
      if (search.seen[index] == search.stamp) continue;
      search.seen[index] = search.stamp;
      search.queue.push_back(next);
    }
  }
  for (uint8_t action = SteerStraight; action <= SteerLeft; ++action) {
    if (safe[action]) return {static_cast<SteerAction>(action), -1};
  }
  return {SteerStraight, -1};
}
