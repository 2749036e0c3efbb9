# The emulated PC, the game, and the hosts every build has alike, as the native build and the
# web build both make them. The game is one library a folder, each over the folders below it
# only (the include order test holds the sources to the same order): the shared model and tunes
# at the bottom, the players' screens, the wheel's, the goals, and on top the flow that calls
# them all; it talks only to the emulated PC. Each build defines q7_library(name patterns...),
# its own way of finding sources, and q7_live, the live hosts' library, which differs.
q7_library(q7_platform platform/*.cpp)
q7_library(q7_base base/*.cpp)
target_link_libraries(q7_base PUBLIC q7_platform)
q7_library(q7_players players/*.cpp)
target_link_libraries(q7_players PUBLIC q7_base)
q7_library(q7_wheel wheel/*.cpp)
target_link_libraries(q7_wheel PUBLIC q7_players)
q7_library(q7_goals goals/*.cpp)
target_link_libraries(q7_goals PUBLIC q7_wheel)
q7_library(q7_game game/*.cpp)
target_link_libraries(q7_game PUBLIC q7_goals)

# The headless host for tests and tools (it holds the live hosts' end signals while a file is
# written), and recording and replaying a real-time game over any live host.
q7_library(q7_headless hosts/headless/*.cpp)
target_link_libraries(q7_headless PUBLIC q7_platform q7_live)
q7_library(q7_record hosts/record/*.cpp)
target_link_libraries(q7_record PUBLIC q7_headless q7_live)
