/*
 * Hands out the single process-wide NetGameInfo, made on first use.
 */
#include "game/net/NetGameInfo.h"

NetGameInfo& netGameInfo() {
  static NetGameInfo info;
  return info;
}
