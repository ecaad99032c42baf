# The tests that start PostgreSQL (and, for a whole cluster, Redis and HAProxy) themselves, by layer, as
# gtest filter patterns: they carry the label cluster as well (ctest -L cluster runs them alone).
set(cluster_tests_server
  */postgresql
  PostgresStoreTest.*
  ClusterScriptTest.*)
